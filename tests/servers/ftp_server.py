"""FTP server for the tests: one user with full rights on one folder, on loopback."""
import argparse
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True, help="0: one the system picks")
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--no-pasv", action="store_true", help="refuse passive mode")
    parser.add_argument("--refuse-first-stor", action="store_true", help="answer the first STOR with 550")
    parser.add_argument("--drop-after", type=int, default=0,
                        help="close both connections once the first upload has received this many bytes")
    parser.add_argument("--command-log", help="append every command line received to this file")
    parser.add_argument("--stall", action="append", default=[],
                        help="answer RETR of this file name with 150 and then send nothing")
    parser.add_argument("--send-limit", type=int, default=0, help="bytes per second sent on data connections")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    faults = {"stor_refused": False, "dropped": False}

    class Dtp(ThrottledDTPHandler if args.send_limit else DTPHandler):
        write_limit = args.send_limit

        def handle_read(self):
            super().handle_read()
            if args.drop_after and not faults["dropped"] and self.tot_bytes_received >= args.drop_after:
                faults["dropped"] = True
                self.file_obj.flush()
                self.cmd_channel.close()

    class Handler(FTPHandler):
        dtp_handler = Dtp

        def ftp_STOR(self, file, mode="w"):
            if args.refuse_first_stor and "a" not in mode and not faults["stor_refused"]:
                faults["stor_refused"] = True
                self.respond("550 Refused.")
                return None
            return super().ftp_STOR(file, mode)

        def pre_process_command(self, line, cmd, arg):
            if args.command_log:
                with open(args.command_log, "a", encoding="utf-8", errors="replace") as log:
                    log.write(("PASS ***" if cmd == "PASS" else line) + "\n")
            return super().pre_process_command(line, cmd, arg)

        def ftp_RETR(self, file):
            if os.path.basename(file) in args.stall:
                self.respond("150 File status okay. About to open data connection.")
                return None
            return super().ftp_RETR(file)

    Handler.authorizer = authorizer
    Handler.banner = "test server ready"
    if args.no_pasv:
        Handler.ftp_PASV = lambda self, line: self.respond("502 Passive mode refused.")

    server = FTPServer(("127.0.0.1", args.port), Handler)
    print("ready", server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
