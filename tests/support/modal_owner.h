// Which window a modal dialog belongs to: the widget that owns it and the window the window
// system keeps it above.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace testsupport {

struct ModalOwner {
    bool opened = false;
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;
};

// Runs act, which opens a modal dialog of type T, notes whom the dialog belongs to and rejects it.
template <class T> ModalOwner ownerOfModal(const std::function<void()>& act)
{
    ModalOwner owner;
    QObject whileActing; // no dialog opened: the look never comes
    QTimer::singleShot(0, &whileActing, [&owner] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        owner.opened = true;
        owner.parent = dialog->parentWidget();
        owner.transientParent = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
        dialog->reject();
    });
    act();
    return owner;
}

} // namespace testsupport
