#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QScopeGuard>

#include <array>
#include <cstddef>

// The palettes that desktops and applications hand the window, for the tests of how it is drawn
// on them.

// A dark palette as applications commonly give the Fusion style.
inline QPalette DarkFusionPalette() {
    QPalette dark(QColor(53, 53, 53));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText}) {
        dark.setColor(role, Qt::white);
    }
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return dark;
}

// Breeze Dark's colours as the KDE desktop hands them to Qt, whose window colour is not its face;
// the shades as Qt derives them.
inline QPalette BreezeDarkPalette() {
    QPalette dark(QColor(0x29, 0x2C, 0x30), QColor(0x20, 0x23, 0x26));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText}) {
        dark.setColor(role, QColor(0xFC, 0xFC, 0xFC));
    }
    dark.setColor(QPalette::Base, QColor(0x14, 0x16, 0x18));
    dark.setColor(QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
    return dark;
}

// A GTK 3 theme's palette as the platform theme hands it to Qt: each role's active, inactive and
// disabled colour, and the entries' own ground where asked for.
struct ThemeRole {
    QPalette::ColorRole role;
    QRgb active, inactive, disabled;
};

template <std::size_t N>
inline QPalette ThemePalette(const std::array<ThemeRole, N>& roles, QRgb entryBase, bool entry) {
    QPalette palette;
    for (const ThemeRole& r : roles) {
        palette.setColor(QPalette::Active, r.role, QColor(r.active));
        palette.setColor(QPalette::Inactive, r.role, QColor(r.inactive));
        palette.setColor(QPalette::Disabled, r.role, QColor(r.disabled));
    }
    if (entry) {
        palette.setColor(QPalette::All, QPalette::Base, QColor(entryBase));
    }
    return palette;
}

// GNOME's dark style (Adwaita dark) as the GTK 3 platform theme hands it to Qt 6.8 on Debian 13:
// read there from QApplication::palette() (and palette("QLineEdit")) under
// QT_QPA_PLATFORMTHEME=gtk3 and GTK_THEME=Adwaita:dark, with qt6-gtk-platformtheme 6.8.2. Each
// role: active, inactive and disabled. The theme gives the entries a ground of their own.
inline QPalette AdwaitaDarkPalette(bool entry = false) {
    using enum QPalette::ColorRole;
    static constexpr std::array<ThemeRole, 17> Roles{{
        {WindowText, 0xFFFFFF, 0x919190, 0x989898},
        {Button, 0x323232, 0x323232, 0x323232},
        {Light, 0x3E3E3E, 0x3E3E3E, 0x3E3E3E},
        {Midlight, 0x383838, 0x383838, 0x383838},
        {Dark, 0x2C2C2C, 0x2C2C2C, 0x2C2C2C},
        {Mid, 0x383838, 0x383838, 0x383838},
        {Text, 0xFFFFFF, 0xFFFFFF, 0x989898},
        {BrightText, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {ButtonText, 0xFFFFFF, 0xFFFFFF, 0x989898},
        {Base, 0x323232, 0x323232, 0x323232},
        {Window, 0x323232, 0x323232, 0x323232},
        {Shadow, 0x020202, 0x020202, 0x020202},
        {Highlight, 0x15539E, 0x15539E, 0x15539E},
        {HighlightedText, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {AlternateBase, 0x2F2F2F, 0x2F2F2F, 0x2F2F2F},
        {PlaceholderText, 0x9B9B9B, 0x9B9B9B, 0x9B9B9B},
        {Link, 0x308CC6, 0x308CC6, 0x308CC6},
    }};
    return ThemePalette(Roles, 0x353535, entry);
}

// GTK's HighContrast theme as the GTK 3 platform theme hands it to Qt 6.8 on Debian 13: read there
// from QApplication::palette() (and palette("QLineEdit")) under QT_QPA_PLATFORMTHEME=gtk3 and
// GTK_THEME=HighContrast, with qt6-gtk-platformtheme 6.8.2. Its lit edges are as white as its
// face, its dark edge hardly darker. The entries have a ground of their own.
inline QPalette HighContrastPalette(bool entry = false) {
    using enum QPalette::ColorRole;
    static constexpr std::array<ThemeRole, 17> Roles{{
        {WindowText, 0x000000, 0x929595, 0x7F7F7E},
        {Button, 0xFEFEFD, 0xFEFEFD, 0xFEFEFD},
        {Light, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {Midlight, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {Dark, 0xDFDFDE, 0xDFDFDE, 0xDFDFDE},
        {Mid, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {Text, 0x000000, 0x000000, 0x7F7F7E},
        {BrightText, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {ButtonText, 0x000000, 0x000000, 0x7F7F7E},
        {Base, 0xFEFEFD, 0xFEFEFD, 0xFEFEFD},
        {Window, 0xFEFEFD, 0xFEFEFD, 0xFEFEFD},
        {Shadow, 0x0D0D0D, 0x0D0D0D, 0x0D0D0D},
        {Highlight, 0x1B6ACB, 0x1B6ACB, 0x1B6ACB},
        {HighlightedText, 0xFFFFFF, 0xFFFFFF, 0x000000},
        {AlternateBase, 0xEDEDEC, 0xEDEDEC, 0xEDEDEC},
        {PlaceholderText, 0x646464, 0x646464, 0x646464},
        {Link, 0x0000FF, 0x0000FF, 0x0000FF},
    }};
    return ThemePalette(Roles, 0xFDFDFC, entry);
}

// Sets the palettes for the window and for its entries until the guard is gone.
inline auto UsePalettes(const QPalette& palette, const QPalette& entries) {
    const QPalette before = QApplication::palette();
    const QPalette entriesBefore = QApplication::palette("QLineEdit");
    QApplication::setPalette(palette);
    QApplication::setPalette(entries, "QLineEdit");
    return qScopeGuard([before, entriesBefore] {
        QApplication::setPalette(before);
        QApplication::setPalette(entriesBefore, "QLineEdit");
    });
}
