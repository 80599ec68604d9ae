/*
 * Gives the text each UnreadableDatabaseException carries: one Arabic note per Kind, telling the
 * user what happened and what to do, while code() keeps SQLite's own result code.
 */
#include "core/db/database_errors.h"

namespace bervasto {

QString UnreadableDatabaseException::noteFor(Kind kind)
{
    switch (kind) {
    case Kind::keyOrFirstPage:
        return QStringLiteral(
            "مفتاح هذا الجهاز لا يفتح ملف البيانات، أو أن بدايته تالفة. استعد بياناتك من نسخة احتياطية.");
    case Kind::damaged:
        return QStringLiteral("ملف البيانات تالف، ولن يُحفظ فيه أي تغيير بعد الآن. استعد بياناتك من نسخة احتياطية.");
    case Kind::folderReadOnly:
        return QStringLiteral("مجلد المستندات لا يقبل الكتابة. اسمح بالكتابة فيه ثم أعد المحاولة.");
    case Kind::folderFull: return QStringLiteral("مجلد المستندات ممتلئ. أفرغ بعض المساحة ثم أعد المحاولة.");
    // Breaks out to the general note below, which also serves any value outside the listed kinds.
    case Kind::unreadable: break;
    }
    return QStringLiteral("تعذّر فتح ملف البيانات. أعد تشغيل البرنامج، وإن تكرر ذلك فاستعد بياناتك من نسخة احتياطية.");
}

} // namespace bervasto
