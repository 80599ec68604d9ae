"""The home scenario (run by e2e_test.sh inside a private session): the home screen shows the
update notice of a local test feed over https (its certificate made here and trusted only by this
run), the backup reminder once a profile that never backed up holds a case, and the bell opens
the notifications screen. Today's session (through the case picker and the session sheet) and a
task due today (through the task sheet) are entered from the quick actions and join today's
agenda; the task ticked there is still done after a restart."""

import http.server
import json
import os
import ssl
import subprocess
import tempfile
import threading

from scenario_activity import checked
from scenarios import arabic, case_title, check

RELEASE = {"version": "2.1.0", "build": 2**40, "notes": "e2e", "windows": "https://downloads.example/bervasto.exe"}
NUMBER = "318"
PURPOSE = "Pleading"  # typed through X: Latin text only
TASK = "Call the court clerk"


class _Feed(http.server.BaseHTTPRequestHandler):
    requests = 0

    def do_GET(self):  # noqa: N802 (the server's name for it)
        _Feed.requests += 1
        body = json.dumps(RELEASE).encode()
        self.send_response(200 if self.path == "/updates/latest" else 404)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def start_feed(folder):
    """An https feed on 127.0.0.1 with a fresh self-signed certificate; gives (server, address,
    certificate file)."""
    key, cert = os.path.join(folder, "feed-key.pem"), os.path.join(folder, "feed-cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
    server = http.server.HTTPServer(("127.0.0.1", 0), _Feed)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"https://127.0.0.1:{server.server_address[1]}/updates/latest", cert


def home(p):
    folder = tempfile.mkdtemp()
    server, address, cert = start_feed(folder)
    # Read by the test bundle's module only; the shipped program's feed is the build's.
    p.env.update({"BERVASTO_TEST_FEED_URL": address, "BERVASTO_TEST_FEED_CA_FILE": cert})
    try:
        run(p)
    finally:
        server.shutdown()


def run(p):
    p.start()
    p.wait_control("الدعاوى", "push button", what="the main shell's navigation rail")
    p.wait_control("مساء الخير", "label", what="the home screen's greeting")
    notice = "تحديث متاح — الإصدار " + arabic(RELEASE["version"])
    p.wait_control(notice, "label", what="the update notice of the local feed")
    check(_Feed.requests == 1, f"the feed was read {_Feed.requests} times")
    check(p.find("ننصح بأخذ نسخة احتياطية لبياناتك", "label") is None,
          "the backup reminder shows on a profile without data")
    p.wait_control("لا مواعيد اليوم", "label")
    p.screenshot("01-home-update")

    # A case through the quick action: the profile now has data and was never backed up.
    p.click("دعوى جديدة", "push button", what="the quick action for a new case")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.fill("رقم الدعوى", NUMBER)
    p.click("حفظ", "push button")
    p.wait_note("تمت الإضافة", what='the note "تمت الإضافة" after adding the case')
    p.wait_control("ننصح بأخذ نسخة احتياطية لبياناتك", "label", what="the backup reminder")
    p.screenshot("02-home-backup")

    # The update notice's own close button (the upper one) hides it; the backup reminder stays.
    hide = sorted(p.find_all("إخفاء", "push button"), key=lambda n: n.rect[1])
    check(len(hide) == 2, f"{len(hide)} close buttons on the banners")
    p.click_at(*hide[0].center)
    p.wait_gone(notice, "label", what="the dismissed update notice")
    check(p.find("ننصح بأخذ نسخة احتياطية لبياناتك", "label") is not None, "the backup reminder went too")

    p.click("الإشعارات", "push button", what="the bell")
    p.wait_control("الإشعارات", "label", what="the notifications screen")
    p.screenshot("03-notifications")
    p.click("رجوع", "push button")
    p.wait_control("مساء الخير", "label", what="the home screen again")

    session = add_session(p)
    add_task(p)
    p.scroll_into_view(session, "list item")
    p.wait_gone("لا مواعيد اليوم", "label", what="the empty text of today's agenda to go")
    p.screenshot("06-home-agenda")

    # Ticked on the home screen: the box follows the stored task, the title is struck through.
    box = p.scroll_into_view(TASK, "check box")
    p.click_at(*box.center)
    p.wait_for(lambda: (lambda n: n is not None and checked(n))(p.find(TASK, "check box")),
               "the task's box on the home screen to be ticked")
    p.screenshot("07-home-task-done")

    # The same profile again: the session is there and the task is still done.
    p.close()
    p.start()
    p.wait_control("مساء الخير", "label", what="the home screen after the restart")
    p.scroll_into_view(session, "list item")
    box = p.scroll_into_view(TASK, "check box")
    check(checked(box), "the task ticked on the home screen is open again after the restart")
    p.screenshot("08-restart-agenda")
    p.close()


def quick_action(p, label):
    node = p.scroll_into_view(label, "push button")
    p.click_at(*node.center)


def add_session(p):
    """A session of the case through the quick action, the case picker and the session sheet,
    saved as it starts (today, now) with a purpose typed in; gives its tile's title."""
    quick_action(p, "جلسة جديدة")
    p.wait_control("اختر الدعوى", "label", what="the case picker")
    title = case_title(NUMBER)
    p.click(title, "list item", what="the case in the picker")
    p.wait_control("جلسة جديدة", "label", what="the new session sheet")
    p.wait_gone("اختر الدعوى", "label", what="the case picker to close")
    p.fill("الغرض / سبب التأجيل", PURPOSE)
    p.screenshot("04-session-sheet")
    p.click("حفظ", "push button", what="the session sheet's save button")
    p.wait_gone("جلسة جديدة", "label", what="the session sheet to close")
    tile = "جلسة — " + title
    p.wait_control(tile, "list item", what="the session in today's agenda")
    return tile


def add_task(p):
    """A task due today through the quick action and the task sheet."""
    quick_action(p, "مهمة جديدة")
    p.wait_control("مهمة جديدة", "label", what="the new task sheet")
    p.fill("العنوان", TASK)
    p.pick_today("تحديد تاريخ الاستحقاق", "الاستحقاق: ")
    p.screenshot("05-task-sheet")
    p.click("حفظ", "push button")
    # The note "تمت الإضافة" lasts 2 s, less than one look at the screen may take on a loaded
    # machine: the sheet going and the task's tile are what the save leaves.
    p.wait_gone("مهمة جديدة", "label", what="the task sheet to close")
    tile = p.wait_control(TASK, "list item", what="the task in today's agenda")
    check(not checked(p.find(TASK, "check box")), "the new task shows as done")
    return tile
