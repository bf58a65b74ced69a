// Tells the repeats of a held key from new presses, so that a key press acts once however long
// it is held. The platform flags most repeats; on X a repeat may also come unflagged, as a
// release and a press of the same key with the same time stamp.
#pragma once

#include <QObject>
#include <cstdint>

class QCoreApplication;
class QKeyEvent;

namespace common {

class KeyRepeat {
public:
    // Give it every key press and release the owner gets. True for a press that repeats a held
    // key, and for a release that is not the first since that key's last new press (an unflagged
    // repeat's release cannot be told from the final one, so only the first acts).
    bool repeats(const QKeyEvent& event);

private:
    int releasedKey_ = 0;
    uint64_t releasedAt_ = 0;
    int spentKey_ = 0; // its release has acted since its last new press
};

// Qt's own buttons (check boxes, option and push buttons) act once per key press too: the
// repeats of a held Space, Select, Return or Enter do not reach them, else a push button clicks
// on every Enter repeat and a check box toggles on every unflagged repeat. The keys that move
// the focus (Tab, Backtab, the arrows) repeat at them as anywhere. Buttons that repeat by design
// keep their keys. Installed once on the application, it serves every window.
class ButtonKeysActOnce : public QObject {
    Q_OBJECT

public:
    // Installs one filter on the application; a second call does nothing.
    static void install(QCoreApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    KeyRepeat keyRepeat_;
};

} // namespace common
