// The floor of the start-up benchmark: a bare Qt window with the fare window's controls, fonts
// and texts, and none of kippu's own code. What kippu costs beyond this is what our code adds.
#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyleFactory>
#include <QWidget>

#include <limits>

namespace {

// The face kippu's stored family is drawn in here, named as a bare program would name it.
const QString kFontName = QStringLiteral("IPAPGothic");

// The size is in pixels, not points, so the text keeps the same height whatever DPI the screen
// reports and still fits the fixed geometries below.
QFont LargeFont() {
    QFont font(kFontName);
    font.setPixelSize(33);
    return font;
}

// Children are placed relative to this frame, not the window: a caption at (24, 32) in the group
// at (16, 16) starts at (40, 48) in the window. The parent owns the frame and deletes it.
QFrame* Group(QWidget* parent, int x, int y, int w, int h) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(1);
    frame->setGeometry(x, y, w, h);
    return frame;
}

void Caption(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* label = new QLabel(text, parent);
    label->setFont(LargeFont());
    label->setGeometry(x, y, w, h);
}

QLabel* Readout(QWidget* parent, const QString& text, const QString& description, int x, int y,
                int w, int h) {
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format and would render text that looks like HTML as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(LargeFont());
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAccessibleDescription(description);
    label->setGeometry(x, y, w, h);
    return label;
}

QLineEdit* Entry(QWidget* parent, const QString& name, int x, int y) {
    auto* edit = new QLineEdit(parent);
    edit->setFont(LargeFont());
    // Lifts QLineEdit's default limit of 32767 characters.
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setAccessibleName(name);
    edit->setGeometry(x, y, 121, 41);
    return edit;
}

// A 16 x 16 two-colour mark, so the buttons load and scale an image as the real ones do.
QIcon Glyph(QRgb colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Draws two crossing diagonals: i = 2 sets (2, 2) and (13, 2), i = 13 sets (13, 13) and (2,
    // 13), which leaves a two-pixel transparent margin.
    for (int i = 2; i < 14; ++i) {
        image.setPixel(i, i, colour);
        image.setPixel(15 - i, i, colour);
    }
    return QIcon(QPixmap::fromImage(image));
}

QPushButton* Button(QWidget* parent, const QString& text, QRgb colour, int y) {
    auto* button = new QPushButton(Glyph(colour), text, parent);
    button->setGeometry(360, y, 105, 41);
    return button;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QWidget window;
    // The window's font, not the application's, which kippu's boxes keep.
    QFont font(kFontName);
    font.setPixelSize(12);
    window.setFont(font);
    window.setWindowTitle(QStringLiteral("Form1"));
    window.resize(520, 381);

    QFrame* upper = Group(&window, 16, 16, 473, 169);
    Caption(upper, QStringLiteral("一般"), 24, 32, 66, 33);
    Caption(upper, QStringLiteral("学生"), 24, 88, 66, 33);
    Caption(upper, QStringLiteral("円"), 224, 32, 33, 33);
    Caption(upper, QStringLiteral("円"), 224, 88, 33, 33);
    Caption(upper, QStringLiteral("枚"), 400, 24, 33, 33);
    Caption(upper, QStringLiteral("枚"), 400, 80, 33, 33);
    Readout(upper, QStringLiteral("1,600"), QStringLiteral("学生 料金"), 96, 80, 121, 41);
    Readout(upper, QStringLiteral("2,000"), QStringLiteral("一般 料金"), 96, 33, 121, 41);
    QLineEdit* edit1 = Entry(upper, QStringLiteral("一般 枚数"), 272, 24);
    Entry(upper, QStringLiteral("学生 枚数"), 272, 80);

    QFrame* lower = Group(&window, 48, 208, 273, 145);
    Caption(lower, QStringLiteral("合計料金"), 24, 16, 132, 33);
    Caption(lower, QStringLiteral("円"), 184, 80, 33, 33);
    QLabel* total =
        Readout(lower, QStringLiteral("0"), QStringLiteral("合計料金"), 32, 72, 145, 41);
    total->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    Button(&window, QStringLiteral("クリア"), qRgb(255, 255, 0), 216);
    Button(&window, QStringLiteral("OK"), qRgb(0, 128, 0), 264)->setDefault(true);
    QPushButton* close = Button(&window, QStringLiteral("閉じる(&C)"), qRgb(0, 128, 0), 312);
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);

    edit1->setFocus();
    window.show();
    return QApplication::exec();
}
