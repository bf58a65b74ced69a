#include "settings/dialogs/folder_browser.h"

#include "common/widgets/folder_tree.h"
#include "common/widgets/key_repeat.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <functional>

namespace settings::dialogs {

namespace {

// A list that opens an item only on a double click or on Return, never on the single click that
// a desktop may set item views to act on: one click only selects.
class FileList : public QListView {
public:
    FileList(QWidget* parent, std::function<void(const QModelIndex&)> open)
        : QListView(parent), open_(std::move(open))
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QListView::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton)
            open_(indexAt(event->position().toPoint()));
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const bool repeat = keyRepeat_.repeats(*event);
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
            QListView::keyPressEvent(event);
            return;
        }
        // A held Return opens one item, not the folders below it in turn.
        if (!repeat)
            open_(currentIndex());
    }

    void keyReleaseEvent(QKeyEvent* event) override
    {
        keyRepeat_.repeats(*event);
        QListView::keyReleaseEvent(event);
    }

private:
    std::function<void(const QModelIndex&)> open_;
    common::KeyRepeat keyRepeat_;
};

} // namespace

FolderBrowser::FolderBrowser(QWidget* parent)
    : QWidget(parent),
      combo_(new QComboBox(this)),
      tree_(new QTreeView(this)),
      list_(new FileList(this, [this](const QModelIndex& index) { openItem(index); })),
      treeModel_(new QFileSystemModel(this)),
      listModel_(new QFileSystemModel(this))
{
    combo_->setObjectName("shFolder");
    tree_->setObjectName("fldrView");
    list_->setObjectName("fileVw");

    treeModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    treeModel_->setRootPath(QDir::rootPath());
    tree_->setModel(treeModel_);
    for (int c = 1; c < treeModel_->columnCount(); ++c)
        tree_->hideColumn(c);
    tree_->header()->hide();
    common::KeepCurrentFolderInView(tree_, treeModel_);

    listModel_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    listModel_->setNameFilterDisables(false);
    list_->setModel(listModel_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* look = new QHBoxLayout;
    auto* lookLabel = new QLabel("Look in:", this);
    lookLabel->setBuddy(combo_);
    look->addWidget(lookLabel);
    look->addWidget(combo_, 1);
    auto* panes = new QHBoxLayout;
    panes->addWidget(tree_, 2);
    panes->addWidget(list_, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(look);
    layout->addLayout(panes, 1);

    connect(combo_, &QComboBox::activated, this, [this](int index) {
        showFolder(combo_->itemData(index).toString());
        emit folderChosen();
    });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (syncing_ || !current.isValid())
                    return;
                showFolder(treeModel_->filePath(current));
                emit folderSelected();
            });
    // A click or an arrow key selects; the list taking the focus only makes an item current,
    // and that chooses nothing.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList chosen = list_->selectionModel()->selectedIndexes();
        if (!chosen.isEmpty())
            emit itemSelected(listModel_->filePath(chosen.front()), listModel_->isDir(chosen.front()));
    });
    // A click on the item already selected takes it again (after the name was edited, say).
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (list_->selectionModel()->isSelected(index))
            emit itemSelected(listModel_->filePath(index), listModel_->isDir(index));
    });
}

// Return acts on the item current in the list, which the focus alone may have made so without
// showing it: only a selected item is opened.
void FolderBrowser::openItem(const QModelIndex& index)
{
    if (!index.isValid() || !list_->selectionModel()->isSelected(index))
        return;
    const QString path = listModel_->filePath(index);
    const bool isFolder = listModel_->isDir(index);
    bool cancel = false;
    emit itemOpened(path, isFolder, cancel);
    // The list's own action: a folder opens.
    if (!cancel && isFolder)
        showFolder(path);
}

void FolderBrowser::openOn(const QString& folder) { showFolder(folder); }

void FolderBrowser::setPattern(const QString& pattern) { listModel_->setNameFilters({pattern}); }

void FolderBrowser::showFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    folder_ = clean;
    listModel_->setRootPath(clean);
    list_->setRootIndex(listModel_->index(clean));
    list_->clearSelection();
    syncing_ = true;
    const QModelIndex inTree = treeModel_->index(clean);
    tree_->setCurrentIndex(inTree);
    tree_->scrollTo(inTree);
    syncing_ = false;
    fillCombo();
    emit listFolderChanged(clean);
}

// The combo box offers the folder shown and every folder above it, then the home folder.
void FolderBrowser::fillCombo()
{
    combo_->clear();
    QDir dir(folder_);
    for (;;) {
        const QString path = dir.absolutePath();
        combo_->addItem(dir.isRoot() ? path : dir.dirName(), path);
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    if (combo_->findData(QDir::homePath()) < 0)
        combo_->addItem(QDir::homePath(), QDir::homePath());
    combo_->setCurrentIndex(0);
}

} // namespace settings::dialogs
