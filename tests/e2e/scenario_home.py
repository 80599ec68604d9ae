"""The home scenario (run by e2e_test.sh inside a private session): the home screen shows the
update notice of a local test feed over https (its certificate made here and trusted only by this
run), the backup reminder once a profile that never backed up holds a case, and the bell opens
the notifications screen."""

import http.server
import json
import os
import ssl
import subprocess
import tempfile
import threading

from scenarios import arabic, check

RELEASE = {"version": "2.1.0", "build": 2**40, "notes": "e2e", "windows": "https://downloads.example/bervasto.exe"}
NUMBER = "318"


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
    p.env.update({"BERVASTO_UPDATE_FEED_URL": address, "BERVASTO_UPDATE_CA_FILE": cert})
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
    p.click("دعوى جديدة", "panel", what="the quick action for a new case")
    p.wait_control("دعوى جديدة", "label", what="the new case form")
    p.fill("رقم الدعوى", NUMBER)
    p.click("حفظ", "push button")
    p.wait_control("تمت الإضافة", "alert", what='the note "تمت الإضافة" after adding the case')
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
    p.close()
