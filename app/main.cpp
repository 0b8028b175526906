/*
 * Prints one line to stdout and returns 0, opening no window.
 */
#include <iostream>

int main() {
    std::cout << "kippu: the fare window is not built yet; `make test` runs the fare core tests.\n";
    return 0;
}
