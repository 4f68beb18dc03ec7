// Opening a list row's page: the row's "openurl" in the SDK's web page,
// pushed untitled with its bar over the list.
#pragma once

#include "platform/uikit/UIViewController.h"
#include "rt2/base/Json.h"

namespace vorel {

void pushRowWebPage(UIViewController& list, const JsonValue& row);

} // namespace vorel
