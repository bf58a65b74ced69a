#include "common/widgets/program_style.h"

#include <QStyleFactory>
#include <QStyleOption>
#include <utility>

namespace common {

namespace {

// The program's windows use a few dozen colour sets; a table this size never fills in use.
constexpr std::size_t MostPalettes = 256;

// Lends the option the shared palette while the style draws with it. The options the widgets
// pass are their own temporaries, given to the style as const only.
class SharedPaletteScope {
public:
    SharedPaletteScope(const QStyleOption* option, QPalette shared)
        : option_(const_cast<QStyleOption*>(option)), own_(option_ ? std::exchange(option_->palette, std::move(shared))
                                                                   : QPalette())
    {
    }
    ~SharedPaletteScope()
    {
        if (option_)
            option_->palette = std::move(own_);
    }
    SharedPaletteScope(const SharedPaletteScope&) = delete;
    SharedPaletteScope& operator=(const SharedPaletteScope&) = delete;

private:
    QStyleOption* option_;
    QPalette own_;
};

} // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

QPalette ProgramStyle::shared(const QPalette& palette) const
{
    for (const QPalette& known : palettes_) {
        if (known == palette) {
            QPalette p = known;
            p.setCurrentColorGroup(palette.currentColorGroup());
            return p;
        }
    }
    if (palettes_.size() < MostPalettes)
        palettes_.push_back(palette);
    return palette;
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const SharedPaletteScope scope(option, option ? shared(option->palette) : QPalette());
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const SharedPaletteScope scope(option, option ? shared(option->palette) : QPalette());
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const
{
    const SharedPaletteScope scope(option, option ? shared(option->palette) : QPalette());
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace common
