#pragma once

// The menu's categories and products as the administrator's and the editor's routes write
// them, and as the template copies create them: field checks shared by the forms, the next
// free position and the uploaded pictures.

#include "devserver/data_store.h"
#include "devserver/http.h"

#include <QString>

#include <optional>
#include <string>

namespace devserver {

class DevServer;
struct Request;
class ValidationErrors;

// A name field: a text that is not blank once trimmed, at most 255 characters. Records the
// failure and answers nullopt otherwise.
std::optional<QString> menuName(const Request& request, ValidationErrors& errors);

// A price: a number, or a text holding one (form fields are texts), finite and not below 0.
std::optional<double> menuPrice(const Request& request, const char* field,
                                ValidationErrors& errors);

// A flag as JSON (true/false) or as a form field ("1", "0", "true", "false").
std::optional<bool> menuFlag(const Request& request, const char* field, ValidationErrors& errors);

// An optional text field: absent (nullopt), null (an empty Json) or a text.
std::optional<Json> menuOptionalText(const Request& request, const char* field,
                                     ValidationErrors& errors);

// "category_id" naming one of the restaurant's categories, as JSON integer or form text;
// null, "" or absent is recorded as required.
std::optional<qint64> menuCategoryId(DevServer& server, const Request& request, qint64 restaurantId,
                                     ValidationErrors& errors);

// The position after the last record of the restaurant in that collection; with a category
// id only the products of that category count.
qint64 nextSortOrder(DataStore& store, const std::string& collection, qint64 restaurantId,
                     std::optional<qint64> categoryId = std::nullopt);

// Stores the uploaded picture of a form under a name the devserver chooses ("products/…"),
// only when the bytes decode as a picture. Answers the stored path, or nullopt with the
// failure recorded.
std::optional<QString> storeUploadedPicture(DataStore& store, const FormPart& part,
                                            const char* field, ValidationErrors& errors);

}  // namespace devserver
