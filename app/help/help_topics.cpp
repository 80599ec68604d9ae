#include "app/help/help_topics.h"

namespace bervasto {

QVariantMap HelpTopic::toVariantMap() const
{
    QVariantMap map { { QStringLiteral("id"), id }, { QStringLiteral("title"), title },
        { QStringLiteral("icon"), icon }, { QStringLiteral("summary"), summary }, { QStringLiteral("intro"), intro },
        { QStringLiteral("steps"), steps }, { QStringLiteral("hasNote"), note.has_value() } };
    if (note)
        map.insert(QStringLiteral("note"), *note);
    return map;
}

const QList<HelpTopic>& helpTopics()
{
    static const QList<HelpTopic> topics {
        { QStringLiteral("sync"), QStringLiteral("المزامنة وإضافة جهاز"), QStringLiteral("sync"),
            QStringLiteral("زامن بياناتك بين هاتفك وحاسوبك تلقائيًا"),
            QStringLiteral(
                "تتيح المزامنة بقاء بياناتك متطابقة على أجهزتك عندما تكون متصلة بنفس شبكة الواي فاي والتطبيق مفتوح."),
            { QStringLiteral("على كلا الجهازين: افتح «الإعدادات» ← «المزامنة» وفعّل «المزامنة بين الأجهزة»."),
                QStringLiteral("على الجهاز الأول: افتح «الأجهزة» ثم اضغط «إظهار رمز الاقتران» — سيظهر رمز من ٦ أرقام."),
                QStringLiteral(
                    "على الجهاز الثاني: افتح «الأجهزة»، وستجد الجهاز الأول تحت «أجهزة على الشبكة». اضغط «إقران»."),
                QStringLiteral("أدخل الرمز المكوّن من ٦ أرقام المعروض على الجهاز الأول."),
                QStringLiteral("بعد نجاح الاقتران تتم المزامنة تلقائيًا في الخلفية كلما كان الجهازان على نفس الشبكة.") },
            QStringLiteral("يجب أن يكون الجهازان على نفس شبكة الواي فاي والتطبيق مفتوحًا على كليهما. تُقرن الأجهزة مرة "
                           "واحدة فقط؛ بعدها تتعرف على بعضها دون رمز.") },
        { QStringLiteral("backup"), QStringLiteral("النسخ الاحتياطي والاستعادة"), QStringLiteral("backup"),
            QStringLiteral("احفظ نسخة مشفّرة من بياناتك أو استعدها"),
            QStringLiteral(
                "النسخة الاحتياطية ملف مشفّر يحتوي كل بياناتك، يمكنك حفظه واستعادته على هذا الجهاز أو على جهاز آخر."),
            { QStringLiteral("للتصدير: «الإعدادات» ← «النسخ الاحتياطي» ← «تصدير نسخة احتياطية»."),
                QStringLiteral("أدخل كلمة مرور قوية لتشفير الملف، ثم اختر مكان حفظه."),
                QStringLiteral("للاستعادة: «الإعدادات» ← «النسخ الاحتياطي» ← «استيراد نسخة»."),
                QStringLiteral("اختر ملف النسخة وأدخل كلمة المرور نفسها التي استخدمتها عند التصدير.") },
            QStringLiteral("احتفظ بكلمة المرور في مكان آمن — لا يمكن فتح النسخة بدونها. خزّن الملف خارج الهاتف (على "
                           "الحاسوب أو وحدة تخزين سحابية) لحمايته من فقدان الجهاز.") },
        { QStringLiteral("scan"), QStringLiteral("تصوير المستندات"), QStringLiteral("document_scanner"),
            QStringLiteral("حوّل صور المستندات إلى صفحات واضحة"),
            QStringLiteral("يمكنك تصوير مستندات القضية وقصّها وتحسين وضوحها قبل حفظها."),
            { QStringLiteral("من شاشة القضية، اضغط زر التصوير لإضافة مستند."),
                QStringLiteral("التقط صورة بالكاميرا أو اخترها من المعرض."),
                QStringLiteral("اسحب النقاط الأربع لتطابق حواف الورقة بدقة."),
                QStringLiteral("اضغط «قص» لتحصل على صفحة مستقيمة؛ ويعمل الفلتر على جعلها أوضح للقراءة.") },
            std::nullopt },
        { QStringLiteral("lock"), QStringLiteral("قفل التطبيق"), QStringLiteral("lock"),
            QStringLiteral("احمِ بياناتك برقم سري عند فتح التطبيق"),
            QStringLiteral("يطلب القفل رقمًا سريًا في كل مرة تفتح فيها التطبيق."),
            { QStringLiteral("افتح «الإعدادات» ← «الأمان» وفعّل «قفل التطبيق»."),
                QStringLiteral("أدخل رقمًا سريًا وأكّده."), QStringLiteral("لتغييره لاحقًا اختر «تغيير الرقم السري».") },
            QStringLiteral("إذا نسيت الرقم السري فلن تتمكن من فتح التطبيق — احفظه جيدًا.") },
        { QStringLiteral("reminders"), QStringLiteral("التذكيرات"), QStringLiteral("notifications"),
            QStringLiteral("تنبيهات قبل مواعيد الجلسات والمهام"),
            QStringLiteral("يذكّرك التطبيق بالجلسات والمهام قبل موعدها بإشعار على الهاتف."),
            { QStringLiteral("عند إضافة جلسة أو مهمة، اختر وقت التذكير (قبل يوم، يومين، ٣ أيام، أو وقت مخصص)."),
                QStringLiteral("تصلك التذكيرات كإشعارات في موعدها المحدد."),
                QStringLiteral("تأكد من السماح للتطبيق بإرسال الإشعارات من إعدادات نظام الهاتف.") },
            std::nullopt },
    };
    return topics;
}

std::optional<HelpTopic> helpTopicById(const QString& id)
{
    for (const HelpTopic& topic : helpTopics()) {
        if (topic.id == id)
            return topic;
    }
    return std::nullopt;
}

} // namespace bervasto
