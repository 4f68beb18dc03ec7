#include "plsdk/core/TSQImageTitleBtn.h"

#include "plsdk/core/UIButtonExtension.h"

namespace vorel {

void TSQImageTitleBtn::awakeFromNib()
{
    UIButtonExtension::layoutButtonWithEdgeInsetsStyleImageTitleSpace(*this, 0, 10);
}

} // namespace vorel
