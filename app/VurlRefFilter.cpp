#include "app/VurlRefFilter.h"

#include "library/ZString.h"

bool VurlRefFilter::Filter(const entry_ref* ref, BNode*, struct stat*, const char* mimeType)
{
    // The mark may stand anywhere in the name: "persona.brn.bak" is listed too.
    if (z_pos(ref->name, ".brn", 0) >= 0)
        return true;
    if (z_same(mimeType, "text/x-vnd.Dwex-vurlbrain"))
        return true;
    return z_same(mimeType, "application/x-vnd.Be-directory");
}
