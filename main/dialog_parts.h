// Pieces the main window's small dialogs share: their OK and Cancel buttons and the row that
// holds them.
#pragma once

#include <QString>

class QBoxLayout;
class QWidget;

namespace common {
class GraphicButton;
}

namespace master {

// A push-style picture button with the caption, named name.
common::GraphicButton* dialogButton(QWidget* parent, const char* name, const QString& caption);

// The buttons at the right end of a new row of layout.
void addButtonRow(QBoxLayout* layout, common::GraphicButton* first, common::GraphicButton* second = nullptr);

} // namespace master
