#pragma once

#include <QPushButton>
#include <QTimer>

// A raised button that shows a turning progress circle in place of its text while busy.
// A busy button ignores clicks.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& text = {}, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_busy = false;
    int m_angle = 0;
    QTimer m_spin;
    QString m_text;
};
