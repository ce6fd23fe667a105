#pragma once

#include <QList>
#include <QString>

// A multipart form for uploads: text fields in the order added, then files.
class FormData {
public:
    struct Field {
        QString name;
        QString value;
    };
    struct File {
        QString name;      // form field name
        QString path;      // file on disk
        QString fileName;  // name sent to the backend
        QString contentType;
    };
    void addField(const QString& name, const QString& value) { m_fields.append({name, value}); }
    // The part's content type is the one the sent file name's extension gives
    // ("image/jpeg" for "photo.jpg"), or "application/octet-stream" when it gives none.
    void addFile(const QString& name, const QString& path, const QString& fileName = {});
    static QString contentTypeFor(const QString& fileName);
    const QList<Field>& fields() const { return m_fields; }
    const QList<File>& files() const { return m_files; }

private:
    QList<Field> m_fields;
    QList<File> m_files;
};
