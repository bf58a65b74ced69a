// The splash window shown while the program starts.
#pragma once

#include "common/object_registry.h"

#include <QWidget>

class QLabel;

namespace master {

class FrmSplash : public QWidget {
    Q_OBJECT

public:
    FrmSplash();

    QLabel* imgSplash;
    QLabel* lblVersion;
    QLabel* lblLegal;
    QLabel* Label1;
    QLabel* Label2;
    // What start-up waits for, while it waits.
    QLabel* lblWaiting;

private:
    common::LiveObject registration_{"FrmSplash"};
};

} // namespace master
