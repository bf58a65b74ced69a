/*
 * Builds the buttons the dialogs share: each one is sized from 1095 by 405 twips converted to
 * pixels. The row puts them at the right behind a stretch.
 */
#include "main/dialog_parts.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/twips.h"

#include <QBoxLayout>

namespace master {

common::GraphicButton* dialogButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new common::GraphicButton(parent);
    b->setObjectName(name);
    b->setCaption(caption, QSize(common::twipsToPixels(1095), common::twipsToPixels(405)));
    return b;
}

void addButtonRow(QBoxLayout* layout, common::GraphicButton* first, common::GraphicButton* second)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(first);
    // When there is no second button, only the first sits at the right end.
    if (second)
        row->addWidget(second);
    layout->addLayout(row);
}

} // namespace master
