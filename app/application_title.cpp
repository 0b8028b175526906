#include "app/application_title.h"

std::string DeriveApplicationTitle(std::string_view executablePath) {
    // Stub: replaced by the real derivation.
    const auto slash = executablePath.rfind('/');
    std::string name(slash == std::string_view::npos ? executablePath
                                                     : executablePath.substr(slash + 1));
    return name.substr(0, name.find('.'));
}
