/*
 * Looks up a key's call by name in a list built once, on first use, and builds the text a template
 * should give by filling its places in a single left-to-right pass.
 */
#include "key_calls.h"

const std::vector<KeyCall>& keyCalls() {
    static const std::vector<KeyCall> calls = {
#include "l10n/app_localizations_key_calls.inc"
    };
    return calls;
}

const KeyCall* findKeyCall(const QString& name) {
    for (const KeyCall& call : keyCalls())
        if (name == QLatin1String(call.name)) return &call;
    return nullptr;
}

QString fillTemplate(const QString& text, const QStringList& values) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'{' && i + 2 < text.size() && text[i + 2] == u'}' && text[i + 1] >= u'1' &&
            text[i + 1] <= u'3') {
            const int place = text[i + 1].unicode() - u'1';
            // A place without a value stays as written: one value leaves "{2}" in "{1} {2}".
            if (place < values.size()) {
                out += values[place];
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
