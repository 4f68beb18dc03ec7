// Writes rows of an SQLite statement as JSON: each row an object with one
// member per column in order (the column's name), numbers as numbers
// (non-finite ones as null), text as escaped strings; SQL NULL columns are
// left out, as the stored object did not have that property. Rows may be
// gathered in an array.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sqlite3.h>
#include <string>

namespace vorel {

class IndexedDBRowWriter {
public:
    IndexedDBRowWriter()
        : m_writer(m_buffer)
    {
    }

    void startArray() { m_writer.StartArray(); }
    void endArray() { m_writer.EndArray(); }
    // The current row of `statement` (after a step that gave SQLITE_ROW).
    void writeRow(sqlite3_stmt* statement);
    std::string text() const { return std::string(m_buffer.GetString(), m_buffer.GetSize()); }

private:
    rapidjson::StringBuffer m_buffer;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer;
};

} // namespace vorel
