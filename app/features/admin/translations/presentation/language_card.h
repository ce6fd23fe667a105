#pragma once

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "core/json/json.h"

class QFrame;

// One language of the menu translations: its flag, its names and code, and at its end what
// can be done with it (translate, translate again, delete) or a spinner while it is being
// translated. It fades and slides in when it is first shown.
class LanguageCard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onTap;          // empty: the card does not react
        std::function<void()> onRetranslate;  // empty: the button shows but does nothing
        std::function<void()> onDelete;
    };
    struct Texts {
        QString translate;    // the pill
        QString retranslate;  // tool tips
        QString deleteTip;
    };

    // `language`: a catalogue entry with only texts in it (see LanguageSettingsScreen).
    LanguageCard(const Json& language, int index, bool translated, bool running, Actions actions,
                 const Texts& texts, bool animate, QWidget* parent = nullptr);

    QString code() const { return m_code; }
    int animationDurationMs() const { return m_animation.duration(); }

    // The name dialogs and messages use: the native name, else the name, else the code.
    static QString displayName(const Json& language);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QString m_code;
    Actions m_actions;
    QFrame* m_card;
    double m_progress = 1.0;
    QVariantAnimation m_animation;
};
