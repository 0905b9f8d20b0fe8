"""SMTP server for the tests: AUTH LOGIN required. With --tls-cert and
--tls-key it offers STARTTLS and requires it before anything else.

Each accepted mail is written to <out>/mail-N.eml: the lines "LOGIN <user>",
"FROM <envelope sender>", "TO <recipient>", "TLS <0 or 1>", an empty line,
then the content exactly as received."""
import argparse
import os
import signal
import socket
import ssl
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True, help="0: one the system picks")
    parser.add_argument("--out", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    args = parser.parse_args()
    tls = None
    if args.tls_cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.tls_cert, args.tls_key)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    class Handler:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Handler.count += 1
            path = os.path.join(args.out, "mail-%d.eml" % Handler.count)
            login = session.auth_data.login if isinstance(session.auth_data, LoginPassword) else b""
            head = b"LOGIN " + login + b"\nFROM " + envelope.mail_from.encode() + b"\n"
            for rcpt in envelope.rcpt_tos:
                head += b"TO " + rcpt.encode() + b"\n"
            head += b"TLS 1\n" if session.ssl else b"TLS 0\n"
            with open(path + ".part", "wb") as out:
                out.write(head + b"\n" + envelope.original_content)
            os.rename(path + ".part", path)
            return "250 Message accepted"

    # Bound here, so that a port the system picks is known before the
    # controller connects to it to see that it serves.
    listening = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listening.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listening.bind(("127.0.0.1", args.port))
    listening.listen(100)

    class BoundController(Controller):
        def _create_server(self):
            return self.loop.create_server(self._factory_invoker, sock=listening, ssl=self.ssl_context)

    controller = BoundController(Handler(), hostname="127.0.0.1", port=listening.getsockname()[1],
                            authenticator=authenticate, auth_required=True,
                            auth_require_tls=tls is not None, data_size_limit=64 * 1024 * 1024,
                            tls_context=tls, require_starttls=tls is not None)
    controller.start()
    print("ready", controller.port, flush=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: stop.set())
    while not stop.wait(0.5):
        pass
    controller.stop()


if __name__ == "__main__":
    main()
