/*
 * Shows the tables and their categories as two pages under a tab bar and sends single creates,
 * edits, deletes and numbered bulk creates to the backend. `showLists` replaces the two stored
 * lists and passes them on to the tab labels, the table rows and the categories page. The dialogs
 * offer their choices from the stored categories, and a change becomes visible through a reload,
 * not from the answer to its request. A bulk create runs as two coroutines: one collects the
 * range, the other posts the tables one by one and ends according to what stopped it. The tab can
 * be gone after an await, so both hold it by a `QPointer` and test that before using it again.
 */
#include "features/admin/home/presentation/admin_tables_tab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "core/models/table_model.h"
#include "core/network/api_client.h"
#include "core/network/settled_request.h"
#include "core/theme/app_theme.h"
#include "features/admin/home/presentation/admin_table_categories_tab.h"
#include "features/admin/home/presentation/record_cards.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/widgets.h"

using namespace ui;
using namespace adminforms;

// The lists are stored before the body runs, since the labels, the rows and the categories page
// are all built from them. `reload` is copied to the base rather than moved, because the
// categories page is given it as well.
AdminTablesTab::AdminTablesTab(const Json& tables, const Json& categories, Reload reload,
                               QWidget* parent)
    : AdminListTab(reload, parent), _tables(tables), _categories(categories) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    setObjectName(QStringLiteral("tablesView"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 0);
    auto* holder = new QWidget(this);
    // On a wide window the content stops growing at this width.
    holder->setMaximumWidth(kMaxContentWidth);
    outer->addWidget(holder, 1);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_tabs = innerTabBar(QStringLiteral("tablesTabBar"), holder);
    ui::setSpokenName(m_tabs, &AppLocalizations::tables);
    m_tabs->addTab(l10n->tablesCount(qint64(_tables.size())));
    m_tabs->addTab(l10n->categoriesCount(qint64(_categories.size())));
    column->addWidget(m_tabs);
    auto* pages = new QStackedWidget(holder);
    pages->setObjectName(QStringLiteral("tablesPages"));
    pages->addWidget(_buildTablesList());
    m_categoriesPage = new AdminTableCategoriesTab(_tables, _categories, reload);
    pages->addWidget(m_categoriesPage);
    // The tab's index is used directly as the page's index, so the pages must be added in the
    // order of the tabs: 0 for the tables, 1 for the categories. `showLists` relies on the same
    // order when it renames them.
    connect(m_tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    column->addWidget(pages, 1);
}

// Defined where `RecordCards` is a whole class, which the `unique_ptr` in `m_rows` needs in order
// to delete it.
AdminTablesTab::~AdminTablesTab() = default;

void AdminTablesTab::showLists(const Json& tables, const Json& categories) {
    // Compares the contents, so a reload that brought nothing new leaves the widgets alone. A
    // difference in either list refreshes both pages, because the categories page shows counts
    // taken from the tables.
    if (tables == _tables && categories == _categories) return;
    // Stored before anything is redrawn. A create that waits for its reload looks for its new
    // table in `_tables`, and the dialogs opened later read `_categories`.
    _tables = tables;
    _categories = categories;
    const AppLocalizations* l10n = AppLocalizations::of(this);
    m_tabs->setTabText(0, l10n->tablesCount(qint64(_tables.size())));
    m_tabs->setTabText(1, l10n->categoriesCount(qint64(_categories.size())));
    m_noTables->setVisible(_tables.empty());
    m_rows->show(adminhome::sharedList(_tables));
    m_categoriesPage->showLists(_tables, _categories);
}

// Builds the first page, with the two add buttons above the scrolled rows. It reads `_tables` and
// sets `m_noTables` and `m_rows`, so it must have run before `showLists` is called.
QWidget* AdminTablesTab::_buildTablesList() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tablesList"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* single = raisedButton(l10n->addSingle(), QStringLiteral("add"), &ColourRoles::accent,
                                QStringLiteral("addSingleButton"), tab);
    auto* bulk = raisedButton(l10n->addBulk(), QStringLiteral("playlist_add"),
                              &ColourRoles::success, QStringLiteral("addBulkButton"), tab);
    connect(single, &QPushButton::clicked, this, [this] { _showAddTableDialog(); });
    connect(bulk, &QPushButton::clicked, this, [this] { _showBulkAddTableDialog(); });
    buttons->addWidget(single, 1);
    buttons->addWidget(bulk, 1);
    column->addLayout(buttons);

    ui::ScrollColumn scroll = ui::scrollColumn(QStringLiteral("tablesScroll"));
    // Reaches the widget around the column's holder for its margins, which counts on the nesting
    // `scrollColumn` makes.
    scroll.column->parentWidget()->parentWidget()->layout()->setContentsMargins(0, 4, 0, 16);
    QWidget* holder = scroll.column->parentWidget();
    scroll.column->setSpacing(8);
    m_noTables = emptyState(QStringLiteral("table_restaurant"), {l10n->noTables()},
                            {QStringLiteral("noTablesLabel")}, holder);
    // The list is already known here, so the empty state starts out right; later only `showLists`
    // changes it.
    m_noTables->setVisible(_tables.empty());
    scroll.column->addWidget(m_noTables);
    // Index of the first row: past the empty state, which stays in the layout even when hidden,
    // and ahead of the stretch.
    const int first = scroll.column->count();
    scroll.column->addStretch(1);
    column->addWidget(scroll.area, 1);
    // The rows are built under `holder`, a child widget of the tab. `m_rows` is a member and so
    // goes before the children do, which keeps the captured pointers good for as long as the
    // builder exists.
    m_rows = std::make_unique<RecordCards>(
        nullptr, scroll.column, first,
        [this, holder](const Json& table) { return _buildTableRow(table, holder); });
    m_rows->show(adminhome::sharedList(_tables));
    return tab;
}

QWidget* AdminTablesTab::_buildTableRow(const Json& table, QWidget* holder) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const TableModel model(table);
    auto* row = new Card(holder, 1);
    row->setObjectName(QStringLiteral("tableRow"));
    // A table without a name gets the same word here as in the visible label below, so the two
    // agree.
    ui::setRowName(row, model.name().value_or(QStringLiteral("Masa")));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 8, 10);
    line->setSpacing(12);
    line->addWidget(iconCircle(QStringLiteral("table_restaurant"), 40, &ColourRoles::accent, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(ui::label(model.name().value_or(FIXED_TURKISH("Masa")), row, 15, 600, {},
                               QStringLiteral("tableNameLabel")));
    // The row shows the category the backend nested; the edit dialog goes by the id.
    if (!model.category()) {
        texts->addWidget(ui::label(l10n->uncategorized(), row, 12, 400,
                                   &ColourRoles::mutedTextSecondary,
                                   QStringLiteral("uncategorizedLabel")));
    } else {
        // The test above is for the category, not its name: a nested category that has no name
        // gives an empty chip, not the "uncategorized" label.
        auto* categoryChip = chip(model.categoryName().value_or(QString()), &ColourRoles::accent,
                                  row, QStringLiteral("tableCategoryChip"));
        texts->addWidget(categoryChip, 0, Qt::AlignLeading);
    }
    line->addLayout(texts, 1);
    auto* edit = iconButton(QStringLiteral("edit"), &ColourRoles::info,
                            QStringLiteral("editTableButton"), row, l10n->editTitle());
    auto* remove = iconButton(QStringLiteral("delete"), &ColourRoles::danger,
                              QStringLiteral("deleteTableButton"), row, l10n->deleteBtn());
    // Copies the whole table into the click, so the dialog starts from the values this row was
    // built with.
    connect(edit, &QToolButton::clicked, this, [this, table] { _showEditTableDialog(table); });
    // A table without an id has no address on the backend: it is shown, not changed.
    const std::optional<qint64> id = model.id();
    edit->setEnabled(id.has_value());
    remove->setEnabled(id.has_value());
    // Tests the optional itself and does not lean on the disabled button, so a missing id sends
    // nothing.
    connect(remove, &QToolButton::clicked, this, [this, id] {
        if (id) _deleteTable(*id);
    });
    line->addWidget(edit);
    line->addWidget(remove);
    return row;
}

QCoro::Task<void> AdminTablesTab::_showAddTableDialog() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    NameForm form = nameForm(l10n->tableName(), l10n->tableHint(), QString());
    // A new table has no category to start from, hence the empty optional; the edit dialog passes
    // the table's own id here.
    addCategoryChoice(form, l10n->selectCategory(), l10n->noCategory(), _categories, std::nullopt);
    // The dialog stays up while the table is saved, and after a failure, with the name.
    const SaveName save = [window = QPointer<QWidget>(window()), reload = _reload, api = _apiClient,
                           tab = QPointer<AdminTablesTab>(this),
                           done = l10n->tableCreated()](QVariantMap values) -> QCoro::Task<bool> {
        const QString name = values.value(QStringLiteral("name")).toString();
        const std::optional<qint64> categoryId =
            chosenCategory(values.value(QStringLiteral("category")));
        const Json body = TableRequest{name, categoryId}.toJson();
        const Request send = [api, body] { return api->post(QStringLiteral("/tables"), body); };
        // The list as it was before the request. It has to be a copy, because the reload
        // overwrites `_tables`; if the tab has gone it is null and `made` answers no.
        const Json before = tab ? tab->_tables : Json();
        // Settles a create whose answer did not arrive. If "Table 1" was there before and the list
        // read afterwards also has "Table 2", the name typed, the table was made. A "Table 2" that
        // was there before does not count as new.
        const Made made = [tab, before, name] {
            return tab && before.is_array() &&
                   save_outcome::newRecord(before, tab->_tables,
                                           save_outcome::textIs("name", name));
        };
        co_return co_await _sendAndReload(window, reload, send, done, made);
    };
    AppDialog* dialog = nameDialog(this, l10n->newTable(), QStringLiteral("newTableDialog"), form,
                                   l10n->add(), QStringLiteral("addButton"), save);
    form.name->setFocus();
    co_await dialog->exec();
}

// The table is taken by value, so it stays in the coroutine while the dialog is open, whatever a
// refresh does to the row.
QCoro::Task<void> AdminTablesTab::_showEditTableDialog(Json table) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const TableModel model(table);
    NameForm form = nameForm(l10n->tableName(), QString(), model.name().value_or(QString()));
    addCategoryChoice(form, l10n->selectCategory(), l10n->noCategory(), _categories,
                      model.tableCategoryId(), model.categoryName().value_or(QString()));
    // The fallback is not used from a row, since its edit button is disabled without an id.
    const qint64 id = model.id().value_or(0);
    const SaveName save = [window = QPointer<QWidget>(window()), reload = _reload, api = _apiClient,
                           id](QVariantMap values) -> QCoro::Task<bool> {
        const QString name = values.value(QStringLiteral("name")).toString();
        const std::optional<qint64> categoryId =
            chosenCategory(values.value(QStringLiteral("category")));
        const Json body = TableRequest{name, categoryId}.toJson();
        const Request send = [api, id, body] { return api->put(TableModel::path(id), body); };
        // Passes no test for a new record, unlike the add dialog: an edit adds nothing to the list
        // that could be looked for.
        co_return co_await _sendAndReload(window, reload, send);
    };
    AppDialog* dialog = nameDialog(this, l10n->editTable(), QStringLiteral("editTableDialog"), form,
                                   l10n->save(), QStringLiteral("saveButton"), save);
    co_await dialog->exec();
}

QCoro::Task<void> AdminTablesTab::_deleteTable(qint64 id) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QString title = l10n->deleteTable();
    const QString message = l10n->deleteTableConfirm();
    // Kept as a named local, like the two texts, so it lives until the awaited call is done.
    const QString path = TableModel::path(id);
    co_await _confirmAndDelete(title, message, path);
}

QCoro::Task<void> AdminTablesTab::_showBulkAddTableDialog() {
    QPointer<AdminTablesTab> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* dialog = new AppDialog(this, l10n->bulkAddTables());
    dialog->setObjectName(QStringLiteral("bulkAddDialog"));
    // The one place that holds the chosen range; the slots and the confirm button share it. It is
    // on the heap because they belong to the dialog, not to this coroutine, and the combos only
    // mirror it.
    auto range = std::make_shared<BulkTableRange>();

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(8);
    // Captures by reference, which is fine only because it is called right here, before the first
    // await.
    auto numberChoice = [&](const QString& label, const QString& objectName, int value) {
        auto* box = new QVBoxLayout;
        box->setSpacing(6);
        QLabel* named = ui::label(label, content, 13, 500, {});
        box->addWidget(named);
        QComboBox* combo = choice(content, objectName);
        ui::labelFor(named, combo);
        for (int n = BulkTableRange::minNumber; n <= BulkTableRange::maxNumber; ++n)
            combo->addItem(QString::number(n), n);
        // The items rise by one from `minNumber`, so number n stands at index n - `minNumber`. If
        // the lowest were 1, number 10 would stand at index 9.
        combo->setCurrentIndex(value - BulkTableRange::minNumber);
        box->addWidget(combo);
        numbers->addLayout(box, 1);
        return combo;
    };
    QComboBox* start =
        numberChoice(l10n->startNumber(), QStringLiteral("startNumberCombo"), range->start());
    // The arrow leads from the start number to the end number, so it turns round in a
    // right-to-left layout.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    numbers->addWidget(
        icons::label(rtl ? QStringLiteral("arrow_back") : QStringLiteral("arrow_forward"), 22,
                     &ColourRoles::mutedTextSecondary, content),
        0, Qt::AlignBottom);
    QComboBox* end =
        numberChoice(l10n->endNumber(), QStringLiteral("endNumberCombo"), range->end());
    column->addLayout(numbers);

    column->addSpacing(4);
    QLabel* categoryLabel = ui::label(l10n->categoryDropdownLabel(), content, 13, 500, {});
    column->addWidget(categoryLabel);
    QComboBox* category = choice(content, QStringLiteral("bulkCategoryCombo"));
    ui::labelFor(categoryLabel, category);
    // Carries no data, so choosing it hands an invalid value to `chosenCategory` instead of an id.
    category->addItem(l10n->uncategorizedAlt());
    for (const Json& entry : _categories) {
        // The id is what the request sends, so a category without one can't be offered.
        if (const auto id = json::integer(entry, "id"))
            category->addItem(json::string(entry, "name").value_or(QString()), QVariant(*id));
    }
    column->addWidget(category);

    auto* info = new QLabel(content);
    info->setObjectName(QStringLiteral("bulkInfoLabel"));
    info->setTextFormat(Qt::PlainText);
    info->setWordWrap(true);
    info->setFont(AppTheme::font(13, 500));
    styling::setStyleSheet(info, [=] {
        return QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 10px 12px;")
            .arg(rgba(styling::theme().colours.accent, 0.08),
                 AppTheme::onTintOf(styling::theme().colours.accent, 130).name());
    });
    column->addWidget(info);
    dialog->setContent(content);

    dialog->addButton(l10n->cancel(), QVariant(), QStringLiteral("cancelButton"));
    QPushButton* confirm =
        dialog->addButton(QString(), true, QStringLiteral("addTablesButton"), true);
    // Takes off the click that `addButton` tied to the dialog, so the button closes it with the
    // range and not with the fixed `true`. It must stand before the connect below: that one has
    // the same sender, signal and receiver and would be removed too.
    QObject::disconnect(confirm, &QPushButton::clicked, dialog, nullptr);
    connect(confirm, &QPushButton::clicked, dialog, [dialog, range, category] {
        QVariantMap values;
        // Read from the range at the moment of the click, so the values are the ones last shown.
        values.insert(QStringLiteral("start"), range->start());
        values.insert(QStringLiteral("end"), range->end());
        values.insert(QStringLiteral("category"), category->currentData());
        dialog->close(values);
    });

    QPointer<AdminTablesTab> screen(this);
    // Writes the range back into the widgets. Both combos are set after a change to either, so
    // they show what the range made of the choice, not just what was picked.
    auto refresh = [range, start, end, info, confirm, screen] {
        if (!screen) return;
        const AppLocalizations* texts = AppLocalizations::of(screen);
        // Without the blockers, setting an index would emit `currentIndexChanged`, and the slots
        // below would write to the range and call this again from within itself.
        const QSignalBlocker blockStart(start);
        const QSignalBlocker blockEnd(end);
        start->setCurrentIndex(range->start() - BulkTableRange::minNumber);
        end->setCurrentIndex(range->end() - BulkTableRange::minNumber);
        info->setText(texts->tablesWillBeAdded(range->count(), range->start(), range->end()));
        confirm->setText(texts->addTablesCount(range->count()));
    };
    // Connected after the combos were filled, so their first values did not pass through here. The
    // dialog is the context, which ends the connection with it.
    connect(start, &QComboBox::currentIndexChanged, dialog, [range, start, refresh](int) {
        range->setStart(start->currentData().toInt());
        refresh();
    });
    connect(end, &QComboBox::currentIndexChanged, dialog, [range, end, refresh](int) {
        range->setEnd(end->currentData().toInt());
        refresh();
    });
    // Fills the info text and the caption of the confirm button, which was made with an empty one.
    refresh();

    const QVariant result = co_await dialog->exec();
    // Cancel closes with an invalid value, which ends it here with nothing sent. The tab is tested
    // as well, since it may have gone while the dialog was open.
    if (!self || !result.isValid()) co_return;
    const QVariantMap values = result.toMap();
    const int first = values.value(QStringLiteral("start")).toInt();
    const int last = values.value(QStringLiteral("end")).toInt();
    const std::optional<qint64> categoryId =
        chosenCategory(values.value(QStringLiteral("category")));
    co_await self->_createBulkTables(first, last, categoryId);
}

// Posts the tables from `start` to `end`, both included, then reloads the home and reports.
// Expects `start` not above `end`; otherwise nothing is posted.
QCoro::Task<void> AdminTablesTab::_createBulkTables(int start, int end,
                                                    std::optional<qint64> categoryId) {
    QPointer<AdminTablesTab> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // The loop uses only locals, this client among them, so a run that has begun goes on to its
    // end even if the tab is destroyed between two requests.
    const std::shared_ptr<ApiClient> api = _apiClient;
    // The names follow the interface language of the moment: "Masa 1" in Turkish.
    const QString word = l10n->tableText();
    // Both ends belong to the range: 3 to 6 is 6 - 3 + 1 = 4 tables.
    const int count = end - start + 1;

    // Held weakly because the dialog may be deleted during the requests, before the close after
    // the loop.
    QPointer<AppDialog> progress = new AppDialog(this);
    progress->setObjectName(QStringLiteral("bulkProgressDialog"));
    // The run can't be cancelled, so the dialog is not to be put away while it goes on.
    progress->setDismissible(false);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(16);
    row->addWidget(new ProgressCircle(content, 32));
    row->addWidget(ui::label(l10n->tablesBeingAdded(count), content, 15, 500, {},
                             QStringLiteral("bulkProgressLabel")),
                   1);
    progress->setContent(content);

    // One request at a time, in ascending order; the first failure ends the run and keeps
    // the tables made so far.
    int created = 0;
    // The first end that is not done stops the run.
    enum class Stop { none, refused, uncertain };
    Stop stopped = Stop::none;
    QString refusal;
    for (int number = start; number <= end; ++number) {
        const Json body = TableRequest{bulkTableName(word, number), categoryId}.toJson();
        const QString path = QStringLiteral("/tables");
        const ChangeOutcome outcome = co_await api->post(path, body);
        // An answer lets the run continue, and a refusal keeps its description for the message.
        // The last case covers the outcomes where it is not known whether the table was made, so
        // it must not be reported as a refusal.
        stopped = outcome.match([](const ApiResponse&) { return Stop::none; },
                                [&refusal](const auto& refused) {
                                    refusal = refused.description();
                                    return Stop::refused;
                                },
                                [](const auto&) { return Stop::uncertain; });
        // Leaves before the count goes up, so `created` holds only the tables that were answered.
        // In a run from 1 to 5 whose third request is refused it is 2, and tables 4 and 5 are not
        // sent.
        if (stopped != Stop::none) break;
        ++created;
    }
    // The progress dialog blocks the window, so it goes even when the home has gone.
    if (progress) progress->close();
    // The tables made so far stay on the backend; there is just no tab left to reload or report
    // from.
    if (!self) co_return;
    // Fetched again rather than reusing `l10n`, which was read before all the awaits.
    const AppLocalizations* texts = AppLocalizations::of(self);
    const QString noMessage;
    switch (stopped) {
        case Stop::none: {
            const QString done = texts->tablesCreatedSuccess(created);
            co_await self->_reloadThenShow(done);
            co_return;
        }
        // The error is shown first, together with how many tables were made. The reload follows
        // all the same, so that those tables appear in the list.
        case Stop::refused:
            showErrorSnackBar(self, texts->error() + QStringLiteral(": ") + refusal +
                                        QStringLiteral(" (") +
                                        texts->tablesCreatedSuccess(created) + QStringLiteral(")"));
            co_await self->_reloadThenShow(noMessage);
            co_return;
        // The one case that goes on below the switch; the other two have returned.
        case Stop::uncertain:
            break;
    }
    // The table whose answer was lost may exist: only those answered are counted as made,
    // the one after them is named as possible, and the list is read again to show what is
    // there. The run is not taken up again: it would make that table twice.
    const QPointer<QWidget> window(self->window());
    const Reload reload = self->_reload;
    const Reloaded reloaded = co_await reload();
    // The message needs a window to appear in and a home it still concerns.
    if (!window || !reloaded.homeStillThere) co_return;
    constexpr int readingTimeMs = 8000;
    const AppLocalizations* shown = AppLocalizations::of(window);
    showErrorSnackBar(window,
                      reloaded.read ? shown->tablesCreatedUncertain(created)
                                    : shown->tablesCreatedNotReadAgain(created),
                      readingTimeMs);
}
