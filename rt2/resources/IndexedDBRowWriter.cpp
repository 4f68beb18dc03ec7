/*
 * Turns one result row into a JSON object by asking SQLite for each column's storage class and
 * picking the matching rapidjson call.
 */
#include "rt2/resources/IndexedDBRowWriter.h"

#include <cmath>
#include <cstring>

namespace vorel {

void IndexedDBRowWriter::writeRow(sqlite3_stmt* statement)
{
    m_writer.StartObject();
    const int columns = sqlite3_column_count(statement);
    for (int column = 0; column < columns; ++column) {
        const int type = sqlite3_column_type(statement, column);
        // The type is read before any value is fetched, because SQLite leaves it undefined after a
        // conversion.
        if (type == SQLITE_NULL)
            continue;
        const char* name = sqlite3_column_name(statement, column);
        m_writer.Key(name ? name : "", rapidjson::SizeType(name ? std::strlen(name) : 0));
        if (type == SQLITE_INTEGER) {
            m_writer.Int64(sqlite3_column_int64(statement, column));
        } else if (type == SQLITE_FLOAT) {
            const double value = sqlite3_column_double(statement, column);
            // rapidjson's default writer refuses NaN and infinity, which would leave the key
            // without a value.
            if (std::isfinite(value))
                m_writer.Double(value);
            else
                m_writer.Null();
        } else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            // The byte count keeps embedded NULs that strlen would cut off.
            m_writer.String(text ? text : "", rapidjson::SizeType(sqlite3_column_bytes(statement, column)));
        }
    }
    m_writer.EndObject();
}

} // namespace vorel
