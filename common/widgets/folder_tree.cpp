#include "common/widgets/folder_tree.h"

#include <QEvent>
#include <QFileSystemModel>
#include <QTimer>
#include <QTreeView>
#include <utility>

namespace common {

namespace {

class CurrentFolderInView : public QObject {
public:
    CurrentFolderInView(QTreeView* tree, QFileSystemModel* model) : QObject(tree), tree_(tree), model_(model)
    {
        tree->installEventFilter(this);
        tree->viewport()->installEventFilter(this);
        connect(model, &QFileSystemModel::directoryLoaded, this, &CurrentFolderInView::loaded);
        connect(model, &QAbstractItemModel::layoutChanged, this, &CurrentFolderInView::sorted);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == tree_)
                later();
            break;
        // The user has taken the tree over: a sort still to come leaves his view alone.
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            sortDue_ = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Only the folders on the way to the current one: a folder the user opens elsewhere
    // does not pull the view back.
    void loaded(const QString& folder)
    {
        const QString current = model_->filePath(tree_->currentIndex());
        const QString prefix = folder.endsWith('/') ? folder : folder + '/';
        if (current == folder || current.startsWith(prefix)) {
            later();
            sortDue_ = true;
        }
    }
    // The model sorts what a folder brought only a turn or two of the event loop after it says
    // the folder is loaded, and the sort moves the rows: the current folder is brought into view
    // again once they stand where they stay.
    void sorted()
    {
        if (std::exchange(sortDue_, false))
            later();
    }
    // After the view has laid the rows out.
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
    bool sortDue_ = false;
};

} // namespace

void KeepCurrentFolderInView(QTreeView* tree, QFileSystemModel* model) { new CurrentFolderInView(tree, model); }

} // namespace common
