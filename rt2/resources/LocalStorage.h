// LocalStorage: the localStorage of one storage identifier kept in the
// application's user defaults: one suite per identifier, stored as a JSON
// object in its own file in a folder the caller names, written atomically
// after every change (the synchronisation to disk). It lists no keys.
// Main thread only.
#pragma once

#include "rt2/resources/LocalStorageBase.h"

#include <map>
#include <string>

namespace vorel {

class LocalStorage final : public LocalStorageBase {
public:
    // The suite `suiteName` in `folder` (created when missing at the first
    // write). An unreadable or malformed suite file reads as an empty suite.
    LocalStorage(const std::string& folder, const std::string& suiteName);

    // The file of `suiteName` in `folder`: the name with every byte other than
    // ASCII letters, digits, '-' and '_' written as %XX, so that no identifier
    // can leave the folder or share another's file.
    static std::string suitePath(const std::string& folder, const std::string& suiteName);

    std::string getItemKeyList() override;
    void setItem(const std::string& key, const std::string& value) override;
    Result<std::string> getItem(const std::string& key) override;
    void removeItem(const std::string& key) override;
    void clear() override;

private:
    void load();
    void synchronize();

    std::string m_path;
    std::map<std::string, std::string> m_values;
};

} // namespace vorel
