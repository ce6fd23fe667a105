#pragma once

#include <QWidget>

class AppBar;
class TemplateMenuView;

// The template browser as a page of its own, pushed from the editor's menu. It loads once,
// when it opens; the back button closes it (the editor then reloads its lists).
class TemplateMenuScreen : public QWidget {
    Q_OBJECT
public:
    explicit TemplateMenuScreen(QWidget* parent = nullptr);

    TemplateMenuView* body() const { return m_body; }

Q_SIGNALS:
    // The back control: the opener closes the page.
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    AppBar* m_appBar = nullptr;
    TemplateMenuView* m_body = nullptr;
};
