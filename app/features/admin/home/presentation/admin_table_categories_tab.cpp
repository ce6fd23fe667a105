/*
 * Shows the table categories as numbered rows and sends creates, renames and deletes to the
 * backend. `showLists` joins the two lists into one record per category and hands them to
 * `RecordCards`, which gets its widgets from `_buildRow`. The dialogs are coroutines whose save
 * step goes through `_sendAndReload`; no row is added or changed from a request's answer, the
 * lists come in again through `showLists`. That method alone replaces `_categories`, which lets a
 * create compare the list before and after its request.
 */
#include "features/admin/home/presentation/admin_table_categories_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/models/table_model.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "features/admin/home/domain/admin_home_rules.h"
#include "features/admin/home/presentation/record_cards.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/labels.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"
#include "ui/widgets.h"

using namespace ui;
using namespace adminforms;

AdminTableCategoriesTab::AdminTableCategoriesTab(const Json& tables, const Json& categories,
                                                 Reload reload, QWidget* parent)
    : AdminListTab(std::move(reload), parent) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    setObjectName(QStringLiteral("categoriesList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    auto* add = raisedButton(l10n->addNewCategory(), QStringLiteral("add"), &ColourRoles::accent,
                             QStringLiteral("addNewCategoryButton"), this);
    connect(add, &QPushButton::clicked, this, [this] { _showAddCategoryDialog(); });
    column->addWidget(add);

    ui::ScrollColumn scroll = ui::scrollColumn(QStringLiteral("categoriesScroll"));
    // Goes two widgets up from the column, to the one whose layout carries the outer margins. This
    // depends on how `scrollColumn` nests its widgets and has to follow a change there.
    scroll.column->parentWidget()->parentWidget()->layout()->setContentsMargins(0, 4, 0, 16);
    QWidget* holder = scroll.column->parentWidget();
    scroll.column->setSpacing(8);
    m_empty = emptyState(QStringLiteral("category"), {l10n->noCategories()},
                         {QStringLiteral("noCategoriesLabel")}, holder);
    m_empty->setVisible(false);
    scroll.column->addWidget(m_empty);
    // The place just after the empty state, taken before the stretch is added, so the rows start
    // here and the stretch stays below them.
    const int first = scroll.column->count();
    scroll.column->addStretch(1);
    column->addWidget(scroll.area, 1);
    // The builder captures `this` and `holder`. As a member, `m_rows` is destroyed before the base
    // class deletes the child widgets, so the builder does not outlive the holder.
    m_rows = std::make_unique<RecordCards>(
        nullptr, scroll.column, first,
        [this, holder](const Json& row) { return _buildRow(row, holder); });
    // Comes last because it uses both `m_empty` and `m_rows`.
    showLists(tables, categories);
}

// Defined here because the header only declares `RecordCards`, and the `unique_ptr` needs the
// whole class to delete it.
AdminTableCategoriesTab::~AdminTableCategoriesTab() = default;

void AdminTableCategoriesTab::showLists(const Json& tables, const Json& categories) {
    _categories = categories;
    // A row shows its category's place and its count of tables besides the category.
    Json rows = Json::array();
    // Counts categories without an id too, so the badges have no gaps. When the first of three
    // categories goes, the other two move from 1 and 2 to 0 and 1; their records differ from
    // before and their badges are made again as 1 and 2.
    int index = 0;
    for (const Json& category : categories) {
        // A second category with id 7 and three tables becomes id 7, index 1, tables 3. Without an
        // id the record holds a null id and a count of 0, since tables can't be matched to it.
        const std::optional<qint64> id = TableCategoryModel(category).id();
        rows.push_back(Json{{"id", id ? Json(*id) : Json()},
                            {"category", category},
                            {"index", index},
                            {"tables", id ? adminhome::tablesInCategory(tables, *id) : 0}});
        ++index;
    }
    m_empty->setVisible(categories.empty());
    m_rows->show(adminhome::sharedList(std::move(rows)));
}

QWidget* AdminTableCategoriesTab::_buildRow(const Json& entry, QWidget* holder) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const Json& category = entry["category"];
    // Expects a record made by `showLists`; a bare category has no "index" or "tables" to read.
    const int index = entry["index"].get<int>();
    const TableCategoryModel model(category);
    const QColor color = tableCategoryBadgeColor(index);
    auto* row = new Card(holder, 1);
    row->setObjectName(QStringLiteral("categoryRow"));
    ui::setRowName(row, model.name().value_or(l10n->categories()));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 8, 10);
    line->setSpacing(12);
    // The badge counts from one while its colour goes by the place from zero: index 0 reads "1".
    auto* badge =
        ui::label(QString::number(index + 1), row, 16, 700, {}, QStringLiteral("categoryBadge"));
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setProperty("badgeColor", color.name());
    styling::setStyleSheet(badge, [=] {
        return QStringLiteral("background: %1; color: %2; border-radius: 10px;")
            .arg((tableCategoryBadgeColor(index)).name())
            .arg(AppTheme::colours().onColour.name());
    });
    line->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(ui::label(model.name().value_or(l10n->categories()), row, 15, 600, {},
                               QStringLiteral("categoryNameLabel")));
    const int count = entry["tables"].get<int>();
    auto* countChip = chip(
        l10n->tableCount(count), [index] { return tableCategoryBadgeColor(index); }, row,
        QStringLiteral("tableCountChip"));
    texts->addWidget(countChip, 0, Qt::AlignLeading);
    line->addLayout(texts, 1);
    auto* edit = iconButton(QStringLiteral("edit"), &ColourRoles::info,
                            QStringLiteral("editCategoryButton"), row, l10n->editTitle());
    auto* remove = iconButton(QStringLiteral("delete"), &ColourRoles::danger,
                              QStringLiteral("deleteCategoryButton"), row, l10n->deleteBtn());
    // The capture copies the category out of the record, so the dialog has its own data whatever
    // becomes of the row.
    connect(edit, &QToolButton::clicked, this,
            [this, category] { _showEditCategoryDialog(category); });
    // A category without an id has no address on the backend: it is shown, not changed.
    const std::optional<qint64> id = model.id();
    edit->setEnabled(id.has_value());
    remove->setEnabled(id.has_value());
    // The optional is tested again although the button is disabled without an id, so an empty one
    // is not read.
    connect(remove, &QToolButton::clicked, this, [this, id] {
        if (id) _deleteCategory(*id);
    });
    line->addWidget(edit);
    line->addWidget(remove);
    return row;
}

QCoro::Task<void> AdminTableCategoriesTab::_showAddCategoryDialog() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    NameForm form = nameForm(l10n->categoryName(), l10n->categoryHint(), QString());
    // The dialog stays up while the category is saved, and after a failure, with the name.
    const SaveName save = [window = QPointer<QWidget>(window()), reload = _reload, api = _apiClient,
                           tab = QPointer<AdminTableCategoriesTab>(this),
                           done =
                               l10n->categoryCreated()](QVariantMap values) -> QCoro::Task<bool> {
        const QString name = values.value(QStringLiteral("name")).toString();
        const Json body = TableCategoryRequest{name}.toJson();
        const Request send = [api, body] {
            return api->post(QStringLiteral("/table-categories"), body);
        };
        // Copied before the request is sent, because the reload replaces `_categories`. With the
        // tab gone it is null, and the array test below then answers no.
        const Json before = tab ? tab->_categories : Json();
        // Looks for a category with the typed name that was not there before. With "Garden" before
        // and "Garden" and "Terrace" after, a lost answer to creating "Terrace" can still be
        // settled as made. It reads the tab's list when it is called, so it is useful only after
        // the reload.
        const Made made = [tab, before, name] {
            return tab && before.is_array() &&
                   save_outcome::newRecord(before, tab->_categories,
                                           save_outcome::textIs("name", name));
        };
        co_return co_await _sendAndReload(window, reload, send, done, made);
    };
    AppDialog* dialog = nameDialog(this, l10n->newCategory(), QStringLiteral("newCategoryDialog"),
                                   form, l10n->add(), QStringLiteral("addButton"), save);
    form.name->setFocus();
    co_await dialog->exec();
}

// Takes the category by value, so the coroutine keeps it while the dialog is open, even if the row
// that started it is remade.
QCoro::Task<void> AdminTableCategoriesTab::_showEditCategoryDialog(Json category) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const TableCategoryModel model(category);
    NameForm form = nameForm(l10n->categoryName(), QString(), model.name().value_or(QString()));
    // The 0 is not reached from a row, whose edit button is off without an id.
    const qint64 id = model.id().value_or(0);
    const SaveName save = [window = QPointer<QWidget>(window()), reload = _reload, api = _apiClient,
                           id](QVariantMap values) -> QCoro::Task<bool> {
        const Json body =
            TableCategoryRequest{values.value(QStringLiteral("name")).toString()}.toJson();
        const Request send = [api, id, body] {
            return api->put(TableCategoryModel::path(id), body);
        };
        co_return co_await _sendAndReload(window, reload, send);
    };
    AppDialog* dialog = nameDialog(this, l10n->editCategory(), QStringLiteral("editCategoryDialog"),
                                   form, l10n->save(), QStringLiteral("saveButton"), save);
    form.name->setFocus();
    co_await dialog->exec();
}

QCoro::Task<void> AdminTableCategoriesTab::_deleteCategory(qint64 id) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QString title = l10n->deleteCategoryAdmin();
    const QString message = l10n->deleteCategoryConfirmAdmin();
    // The texts and the path are named locals, so they stay alive in the coroutine until the
    // awaited call has finished.
    const QString path = TableCategoryModel::path(id);
    co_await _confirmAndDelete(title, message, path);
}
