"""The case detail scenario: a case opened from the list gets a session with a reminder, an
expense, a payment and its agreed fee through the screen's sheets (a note typed into the session
sheet is asked about before a click outside drops it); the remaining amount shows;
the case is edited; and everything is there again after a restart. Screenshots of the detail
screen and of each sheet go to the shot folder as casedetail-NN-<screen>.png."""

from scenarios import CARD, add_case_and_open, arabic, case_title, check, wait_cards

NUMBER, YEAR = "318", "2021"
PURPOSE = "Pleading"  # typed through X: Latin text only
LEAD = "قبل ساعة"
EXPENSE, PAYMENT, FEE = "250", "400", "1000"
NOTE = "Bring the lease contract"
DISCARD = "تجاهل التغييرات؟"


def money(amount):
    return arabic(amount) + " ج.م"


def open_case(p, title):
    p.click("الدعاوى", "push button")
    p.wait_control("الدعاوى", "label", what="the cases list")
    wait_cards(p, [title], "the case in the list")
    p.click(title, CARD, what="the case's card")
    p.wait_control("تفاصيل الدعوى", "label", what="the case detail screen")


def reveal(p, name, role, what, down=True):
    """Scrolls the detail screen (down, or up) until the control is on the screen inside the window, then
    waits for it to stand still."""
    wx, wy, ww, wh = p.window_rect()

    def inside():
        node = p.find(name, role)
        if node is not None and wy + 64 <= node.rect[1] and node.rect[1] + node.rect[3] <= wy + wh:
            return node
        p.wheel(wx + ww // 2, wy + wh // 2, down=down)
        return None

    p.wait_for(inside, what)
    return p.wait_control(name, role, what=what)


def scrim_point(p):
    """A point on the dimmed page above an open sheet."""
    x, y, w, h = p.window_rect()
    return x + w // 2, y + 40


def press(p, name):
    node = reveal(p, name, "push button", f"the button {name!r}")
    p.click_at(*node.center)
    return node


def shown(p, name, role, what):
    return reveal(p, name, role, what)


def casedetail(p):
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell's navigation rail")

    # A case, from the cases list.
    add_case_and_open(p, NUMBER)
    p.wait_control("لا توجد جلسات بعد", "label", what="the empty sessions section")
    p.screenshot("01-detail-empty")

    # A session with a reminder an hour before.
    press(p, "إضافة جلسة")
    p.wait_control("جلسة جديدة", "label", what="the new session sheet")
    p.choose("التذكير", LEAD)
    p.fill("الغرض / سبب التأجيل", PURPOSE)
    p.screenshot("02-session-sheet")
    p.click("حفظ", "push button", what="the session sheet's save button")
    p.wait_gone("جلسة جديدة", "label", what="the session sheet to close")
    session = p.wait_for(lambda: p.find(role="list item", contains="لم تُسجَّل"), "the new session's row")

    # The stored lead shows when the session is opened again.
    p.click_at(*session.center)
    p.wait_control("تعديل الجلسة", "label", what="the session sheet of the stored session")
    p.wait_for(lambda: (lambda n: n is not None and n.description == LEAD)(p.find("التذكير", "combo box")),
               f"the reminder to read {LEAD!r}")
    p.screenshot("03-session-sheet-existing")

    # A note typed into the sheet survives a stray click on the dimmed page: the discard question
    # comes first. "متابعة التعديل" keeps the note; "تجاهل" closes the sheet and stores nothing.
    p.fill("ملاحظات", NOTE)
    outside = scrim_point(p)
    p.click_at(*outside)
    p.wait_control(DISCARD, "dialog", what="the discard question after a click outside the sheet")
    p.screenshot("03a-session-discard-question")
    p.click("متابعة التعديل", "push button", what='the question\'s "متابعة التعديل"')
    p.wait_gone(DISCARD, "dialog", what="the discard question to close")
    p.wait_control("تعديل الجلسة", "label", what="the session sheet still open")
    p.wait_for(lambda: (lambda n: n is not None and n.text() == NOTE)(p.find("ملاحظات", "text")),
               "the typed note kept in the sheet")
    p.screenshot("03b-session-note-kept")
    p.click_at(*outside)
    p.wait_control(DISCARD, "dialog", what="the discard question after a second click outside")
    p.click("تجاهل", "push button", what='the question\'s "تجاهل"')
    p.wait_gone("تعديل الجلسة", "label", what="the session sheet to close after discarding")
    p.click_at(*session.center)
    p.wait_control("تعديل الجلسة", "label", what="the session sheet opened again")
    p.wait_for(lambda: (lambda n: n is not None and n.text() == "")(p.find("ملاحظات", "text")),
               "the discarded note not stored")
    p.screenshot("03c-session-note-discarded")
    # Without edits, Escape closes it at once.
    p.key("Escape")
    p.wait_gone("تعديل الجلسة", "label", what="the session sheet to close")

    # An expense.
    press(p, "إضافة مصروف")
    p.wait_control("مصروف جديد", "label", what="the new expense sheet")
    p.fill("المبلغ", EXPENSE)
    p.screenshot("04-expense-sheet")
    p.click("حفظ", "push button", what="the expense sheet's save button")
    p.wait_gone("مصروف جديد", "label", what="the expense sheet to close")
    shown(p, "أخرى", "list item", "the new expense's row")
    # The amount is read with the row, and the total with its caption.
    row = shown(p, "أخرى", "list item", "the new expense's row")
    check(row.description.endswith(money(EXPENSE)), f"the expense's row reads {row.description!r}")
    shown(p, "الإجمالي " + money(EXPENSE), "label", "the expenses' total")

    # A payment.
    press(p, "دفعة")
    p.wait_control("دفعة جديدة", "label", what="the new payment sheet")
    p.fill("المبلغ (ج.م)", PAYMENT)
    p.screenshot("05-payment-sheet")
    p.click("حفظ", "push button", what="the payment sheet's save button")
    p.wait_gone("دفعة جديدة", "label", what="the payment sheet to close")
    shown(p, money(PAYMENT), "list item", "the new payment's row")

    # The agreed fee, and what remains of it.
    press(p, "تعديل الأتعاب")
    p.wait_control(role="dialog", what="the agreed fee dialog")
    p.fill("المبلغ (ج.م)", FEE)
    p.screenshot("06-fee-dialog")
    # Enter stores and closes it, the pointer still resting on the edit button; the very next click
    # elsewhere on the page lands: one click on "دفعة" opens the payment sheet.
    p.key("Return")
    p.wait_gone(role="dialog", what="the fee dialog to close after Enter")
    remaining = money(str(int(FEE) - int(PAYMENT)))
    shown(p, "المتبقي " + remaining, "label", f"the remaining amount {remaining}")
    p.click_at(*p.wait_control("دفعة", "push button", what="the add payment button").center)
    p.wait_control("دفعة جديدة", "label", what="the payment sheet after one click following Enter",
                   timeout=5)
    p.key("Escape")
    p.wait_gone("دفعة جديدة", "label", what="the unchanged payment sheet to close on Escape")
    p.screenshot("07-detail-filled")

    # The case edited from its screen: the header follows.
    p.click("تعديل", "push button", what="the detail screen's edit action")
    p.wait_control("تعديل الدعوى", "label", what="the case editor")
    p.fill("السنة", YEAR, replace=True)
    p.click("حفظ", "push button")
    p.wait_note("تم الحفظ", what='the note "تم الحفظ" after editing the case')
    edited = case_title(NUMBER, YEAR)
    reveal(p, edited, "label", "the edited title on the detail screen", down=False)
    p.screenshot("08-detail-edited")

    # Quit, start again: the case keeps its session, expense, payment and fee.
    p.close()
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell after the restart")
    open_case(p, edited)
    p.wait_for(lambda: p.find(role="list item", contains="لم تُسجَّل"), "the session after the restart")
    shown(p, "أخرى", "list item", "the expense after the restart")
    shown(p, money(PAYMENT), "list item", "the payment after the restart")
    shown(p, "المتبقي " + remaining, "label", "the remaining amount after the restart")
    p.screenshot("09-restart-detail")
    p.close()
