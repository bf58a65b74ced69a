// The program's widget style: Fusion, drawing every control with one shared copy of each distinct
// palette. Qt gives each control under a window with a palette of its own a palette of its own
// key, and the style keeps the pictures it caches (arrows, button faces, combo boxes) under that
// key: without the sharing each opening of such a window left its pictures behind until exit.
#pragma once

#include <QPalette>
#include <QProxyStyle>
#include <vector>

namespace common {

class ProgramStyle : public QProxyStyle {
    Q_OBJECT

public:
    ProgramStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    // The shared copy of a palette with these colours; the palette itself once the table is full.
    QPalette shared(const QPalette& palette) const;

    mutable std::vector<QPalette> palettes_;
};

} // namespace common
