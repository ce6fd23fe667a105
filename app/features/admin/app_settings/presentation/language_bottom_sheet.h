#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AppLocalizations;
class BottomSheet;
class LocaleService;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// One language of the interface as the language sheet lists it.
struct LanguageInfo {
    QString flag;
    QString nativeName;
    QString englishName;
};

// The sheet from which the administrator picks the language of the application's own texts
// among the 42 it speaks, with a search over their names and codes. The sheet only reports
// the tapped row's code; applying it and closing the sheet are the opener's part.
class LanguageBottomSheet : public QWidget {
    Q_OBJECT
public:
    using Entry = QPair<QString, LanguageInfo>;

    // l10n: the opener's texts; every text of the sheet comes from it.
    LanguageBottomSheet(std::shared_ptr<LocaleService> localeService, const AppLocalizations* l10n,
                        std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);
    ~LanguageBottomSheet() override;

    // The 42 languages, in the order the sheet lists them.
    static const QList<Entry>& _supportedLanguages();
    // The entries whose native name, English name or code holds the lower-cased query.
    static QList<Entry> filter(const QString& query);
    QList<Entry> _filteredLanguages() const { return filter(_searchQuery); }
    // How long the row at a position takes to come in, in milliseconds.
    static int entryAnimationMs(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _rebuild();
    QWidget* _buildRow(const Entry& entry, int index, bool current);

    std::shared_ptr<LocaleService> localeService;
    const AppLocalizations* l10n;
    std::function<void(const QString&)> onSelect;
    QLineEdit* _searchController;
    QString _searchQuery;

    QLabel* m_chip;
    QToolButton* m_clearButton;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rows;
    QWidget* m_empty;
    // A drag on the list: it moves the sheet first and then the list, like one surface.
    int m_pressY = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    double m_startSize = 0;
    int m_startScroll = 0;
};

// Opens the language sheet over the window of `context` (the administrator's home): a tapped
// language becomes the UI language (the whole application follows, right to left where it
// reads so) and the sheet closes; closing it any other way changes nothing.
BottomSheet* showLanguageBottomSheet(QWidget* context);
