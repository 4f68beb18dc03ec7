// The tag that makes adoption visible where a wrapper is made: a wrapper built
// with `Adopt` takes over a reference the caller already owns (the engine's
// "Create" and "Copy" rule); one built without it takes a new reference.
#pragma once

namespace vorel {

enum AdoptTag { Adopt };

} // namespace vorel
