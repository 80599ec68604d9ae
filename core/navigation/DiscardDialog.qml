import QtQuick
import Bervasto.Ui

// The question before an editor with changes is left.
AppDialog {
    title: "تجاهل التغييرات؟"
    text: "لديك تعديلات لم تُحفظ بعد."
    acceptText: "تجاهل"
    rejectText: "متابعة التعديل"
    acceptFilled: true
}
