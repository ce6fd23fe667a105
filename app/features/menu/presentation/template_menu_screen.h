#pragma once

#include "ui/settings_page.h"

class TemplateMenuView;

// The template browser as a page of its own, pushed from the editor's menu. It loads once,
// when it opens; the back button asks to close it (the editor then reloads its lists).
class TemplateMenuScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit TemplateMenuScreen(QWidget* parent = nullptr);

    TemplateMenuView* body() const { return m_body; }

protected:
    void retranslate() override;

private:
    TemplateMenuView* m_body = nullptr;
};
