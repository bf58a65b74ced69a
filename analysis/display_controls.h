// The controls of the display windows, placed in twips at their design places with the panels'
// look, and the quiet list setters that let a window run a list's handler itself.
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QWidget;

namespace common {
class GraphicButton;
class NumericBox;
} // namespace common

namespace analysis {

template <class W> W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, QRect place, Qt::Alignment align = Qt::AlignLeft);
common::GraphicButton* addButton(QWidget* parent, const QString& name, const QString& caption, int32_t style, QRect place);
common::NumericBox* addBox(QWidget* parent, const QString& name, QRect place);
QComboBox* addList(QWidget* parent, const QString& name, QRect place);
QCheckBox* addCheck(QWidget* parent, const QString& name, const QString& text, QRect place);
QGroupBox* addFrame(QWidget* parent, const QString& name, const QString& caption, QRect place);

// Alt with a character is a menu key: the window's boxes do not type it and its lists do not
// jump to an item starting with it.
void KeepAltKeysFromControls(QWidget* window);

// Qt emits nothing for an unchanged index and emits while a list fills: every index set from
// code goes through these, and the caller runs the handler itself.
void setIndexQuietly(QComboBox* list, int index);
void fillQuietly(QComboBox* list, const std::vector<std::string>& items);

} // namespace analysis
