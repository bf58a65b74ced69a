#include "common/widgets/folder_tree.h"

#include <QEvent>
#include <QFileSystemModel>
#include <QTimer>
#include <QTreeView>

namespace common {

namespace {

class CurrentFolderInView : public QObject {
public:
    CurrentFolderInView(QTreeView* tree, QFileSystemModel* model) : QObject(tree), tree_(tree), model_(model)
    {
        tree->installEventFilter(this);
        connect(model, &QFileSystemModel::directoryLoaded, this, &CurrentFolderInView::loaded);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == tree_ && event->type() == QEvent::Show)
            later();
        return QObject::eventFilter(watched, event);
    }

private:
    // Only the folders on the way to the current one: a folder the user opens elsewhere
    // does not pull the view back.
    void loaded(const QString& folder)
    {
        const QString current = model_->filePath(tree_->currentIndex());
        const QString prefix = folder.endsWith('/') ? folder : folder + '/';
        if (current == folder || current.startsWith(prefix))
            later();
    }
    // After the model has sorted what it loaded and the view has laid it out.
    void later()
    {
        QTimer::singleShot(0, this, [this] {
            const QModelIndex current = tree_->currentIndex();
            if (current.isValid())
                tree_->scrollTo(current, QAbstractItemView::PositionAtCenter);
        });
    }

    QTreeView* tree_;
    QFileSystemModel* model_;
};

} // namespace

void KeepCurrentFolderInView(QTreeView* tree, QFileSystemModel* model) { new CurrentFolderInView(tree, model); }

} // namespace common
