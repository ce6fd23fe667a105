#pragma once

#include <QObject>

namespace file_selector {

// Tells once how a dialog ended, also when it was destroyed before it finished.
class DialogWatch : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void ended(int result);
};

}  // namespace file_selector
