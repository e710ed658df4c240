// The title a document window shows.
#pragma once

#include <string>

// A title whose lower-cased form begins with "corvex" becomes text 14.26 followed by
// the lower-cased remainder ("Corvex12" shows as "Doc12"); any other title is kept.
std::string DocumentTitle(const std::string& strTitle);
