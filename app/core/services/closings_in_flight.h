#pragma once

#include <QCoroTask>
#include <QObject>

// The bill closings whose close, receipt print or report of the receipt's number is still
// out. They outlive the sheet that started them; closing the window or signing out waits
// for them (each ends within its time-outs), so that no receipt is cut off mid-print and
// no printed receipt's number is lost.
class ClosingsInFlight : public QObject {
    Q_OBJECT
public:
    // What waits for the closings.
    enum class Waiter { windowClose, signOut };

    static ClosingsInFlight& instance();

    // Held by a closing for as long as it talks to the backend or the register.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    bool any() const { return m_count > 0; }

    // Completes once no closing is out, at once when none is; `waiter` is told to the person
    // first (waitBegan) when one is.
    static QCoro::Task<void> untilEnded(Waiter waiter);

Q_SIGNALS:
    // Something waits for the closings out now: the person is told a receipt is printing.
    void waitBegan(ClosingsInFlight::Waiter waiter);
    // The last closing out has ended.
    void allEnded();

private:
    ClosingsInFlight() = default;
    int m_count = 0;
};
