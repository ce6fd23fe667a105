/*
 * Checks the fields of a menu form one by one, finds the next free position and stores uploaded
 * pictures. A failed check adds its text to the caller's ValidationErrors and answers nullopt, so
 * a route can run several checks and report their failures together. Category checks and positions
 * go through ownRecord and ownRecords, which see a single restaurant's records. Only the picture
 * upload writes to the store, and only after the bytes have been decoded.
 */
#include "devserver/menu_records.h"

#include "devserver/orders_logic.h"
#include "devserver/server.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>

#include <cmath>

namespace devserver {

namespace {

// Compared with QString::size(), which counts UTF-16 units after trimming, so an emoji outside the
// basic plane counts as two.
constexpr int kMaxNameLength = 255;

// Turns a field key into words for the message, "category_id" into "category id"; the error itself
// stays filed under the raw key.
QString label(const char* field) {
    return QString::fromLatin1(field).replace('_', ' ');
}

// One row ties the detected format to the extension and content type the file is stored with, so
// neither is taken from the upload.
struct PictureKind {
    const char* format;  // as QImageReader names it
    const char* extension;
    const char* contentType;
};

// The picture kinds a product photo may be; anything else is refused, whatever its name says.
constexpr PictureKind kPictureKinds[] = {
    {"jpeg", "jpg", "image/jpeg"},  {"png", "png", "image/png"}, {"gif", "gif", "image/gif"},
    {"webp", "webp", "image/webp"}, {"bmp", "bmp", "image/bmp"},
};

}  // namespace

// The type is checked before emptiness: 5 is answered with "must be a string", while null, an
// absent field and "   " all count as missing. The trimmed text is what the caller gets.
std::optional<QString> menuName(const Request& request, ValidationErrors& errors) {
    const Json* value = request.input("name");
    if (value && !value->is_null() && !value->is_string()) {
        errors.add("name", QStringLiteral("The name must be a string."));
        return std::nullopt;
    }
    const QString name =
        value && value->is_string() ? toQString(value->get<std::string>()).trimmed() : QString();
    if (name.isEmpty()) {
        errors.add("name", QStringLiteral("The name field is required."));
        return std::nullopt;
    }
    if (name.size() > kMaxNameLength) {
        errors.add(
            "name",
            QStringLiteral("The name may not be greater than %1 characters.").arg(kMaxNameLength));
        return std::nullopt;
    }
    return name;
}

std::optional<double> menuPrice(const Request& request, const char* field,
                                ValidationErrors& errors) {
    const Json* value = request.input(field);
    if (!value || value->is_null() || (value->is_string() && value->get<std::string>().empty())) {
        errors.add(field, QStringLiteral("The %1 field is required.").arg(label(field)));
        return std::nullopt;
    }
    std::optional<double> number;
    if (value->is_number()) {
        number = value->get<double>();
    } else if (value->is_string()) {
        bool ok = false;
        const double parsed = toQString(value->get<std::string>()).trimmed().toDouble(&ok);
        if (ok) number = parsed;
    }
    if (!number || !std::isfinite(*number)) {
        errors.add(field, QStringLiteral("The %1 must be a number.").arg(label(field)));
        return std::nullopt;
    }
    if (*number < 0) {
        errors.add(field, QStringLiteral("The %1 must be at least 0.").arg(label(field)));
        return std::nullopt;
    }
    return number;
}

// Text is matched exactly, so "True" is refused, and so are the JSON numbers 1 and 0. An absent
// field is an error too, not false.
std::optional<bool> menuFlag(const Request& request, const char* field, ValidationErrors& errors) {
    const Json* value = request.input(field);
    if (value && value->is_boolean()) return value->get<bool>();
    if (value && value->is_string()) {
        const std::string text = value->get<std::string>();
        if (text == "1" || text == "true") return true;
        if (text == "0" || text == "false") return false;
    }
    errors.add(field, QStringLiteral("The %1 field must be true or false.").arg(label(field)));
    return std::nullopt;
}

// nullopt has two meanings here, absent or rejected, and only errors tells them apart. A text is
// passed on untrimmed, and "" stays a text instead of becoming null.
std::optional<Json> menuOptionalText(const Request& request, const char* field,
                                     ValidationErrors& errors) {
    const Json* value = request.input(field);
    if (!value) return std::nullopt;
    if (value->is_null()) return Json();
    if (!value->is_string()) {
        errors.add(field, QStringLiteral("The %1 must be a string.").arg(label(field)));
        return std::nullopt;
    }
    return *value;
}

std::optional<qint64> menuCategoryId(DevServer& server, const Request& request, qint64 restaurantId,
                                     ValidationErrors& errors) {
    const Json* value = request.input("category_id");
    if (!value || value->is_null() || (value->is_string() && value->get<std::string>().empty())) {
        errors.add("category_id", QStringLiteral("The category id field is required."));
        return std::nullopt;
    }
    std::optional<qint64> id;
    if (value->is_number_integer()) {
        id = value->get<qint64>();
    } else if (value->is_string()) {
        bool ok = false;
        const qint64 parsed = toQString(value->get<std::string>()).toLongLong(&ok);
        if (ok) id = parsed;
    }
    // An unreadable id, an unknown one and one belonging to another restaurant get the same
    // answer, so the reply does not reveal which ids exist elsewhere.
    if (!id || !ownRecord(server.store(), "categories", restaurantId, *id)) {
        errors.add("category_id", QStringLiteral("The selected category id is invalid."));
        return std::nullopt;
    }
    return id;
}

qint64 nextSortOrder(DataStore& store, const std::string& collection, qint64 restaurantId,
                     std::optional<qint64> categoryId) {
    qint64 next = 0;
    for (const Json& record : ownRecords(store, collection, restaurantId)) {
        if (categoryId) {
            const auto it = record.find("category_id");
            if (it == record.end() || !it->is_number_integer() || it->get<qint64>() != *categoryId)
                continue;
        }
        const auto it = record.find("sort_order");
        // Follows the highest position, not the count: 0, 1 and 5 give 6, and gaps are not filled.
        // Records without an integer position are passed over, and with none at all the answer is
        // 0.
        if (it != record.end() && it->is_number_integer())
            next = std::max(next, it->get<qint64>() + 1);
    }
    return next;
}

std::optional<QString> storeUploadedPicture(DataStore& store, const FormPart& part,
                                            const char* field, ValidationErrors& errors) {
    // QBuffer needs a writable array, and the part is const.
    QByteArray data = part.data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Detected from the bytes, not from the file name. A format whose image plugin is not
    // installed comes back empty and is refused.
    const QByteArray format = reader.format();
    const PictureKind* kind = nullptr;
    for (const PictureKind& candidate : kPictureKinds) {
        if (format == candidate.format) kind = &candidate;
    }
    QImage picture;
    // Detection looks at little more than the header, so a full decode is what turns away a
    // damaged file. The decoded picture serves only as this test; the bytes stored are those
    // uploaded.
    if (kind) picture = reader.read();
    if (!kind || picture.isNull()) {
        errors.add(field, QStringLiteral("The %1 must be an image.").arg(label(field)));
        return std::nullopt;
    }
    // The sender's file name never becomes a path here: the name is the devserver's own.
    const quint64 a = QRandomGenerator::global()->generate64();
    // Always 16 hexadecimal digits, padded with zeros: the number 255 for a PNG gives
    // "products/00000000000000ff.png".
    const QString path = QStringLiteral("products/%1.%2")
                             .arg(a, 16, 16, QLatin1Char('0'))
                             .arg(QLatin1String(kind->extension));
    store.putFile(path, part.data, kind->contentType);
    return path;
}

}  // namespace devserver
