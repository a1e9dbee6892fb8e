# A throwaway FTP server for the FTP component's tests: one user, one folder, 127.0.0.1 on a port
# the system picks. The port is written to --port-file once the server listens.
import argparse
import logging
import os
import socket

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--port-file", required=True)
parser.add_argument("--cert", help="PEM certificate; with --key, the server speaks explicit TLS")
parser.add_argument("--key")
parser.add_argument("--read-limit", type=int, default=0, help="upload bytes per second, 0 for no limit")
parser.add_argument("--receive-buffer", type=int, default=0,
                    help="the data connection's receive buffer in bytes, as a distant server's window keeps what is "
                         "in flight small; 0 for the system's")
parser.add_argument("--final-reply-delay", type=float, default=0,
                    help="seconds the answer that ends an upload is held back, as a slow disk would")
parser.add_argument("--refuse-uploads", action="store_true",
                    help="every STOR is answered 553 and its data connection left open, as some servers do for a "
                         "folder that does not exist")
parser.add_argument("--list-missing-as-empty", action="store_true",
                    help="a listing of a folder that does not exist is empty rather than refused, as some servers do")
parser.add_argument("--tls-data-required", action="store_true",
                    help="with --cert: a data connection without TLS is refused (522), as many servers configure it")
parser.add_argument("--list-dot-entries", action="store_true",
                    help="listings name the folder itself and its parent as '.' and '..', as SSH servers and "
                         "some FTP servers do")
parser.add_argument("--events-file", help="each upload's end is appended here: 'received NAME SIZE'")
args = parser.parse_args()

logging.basicConfig(level=logging.ERROR)

authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

if args.cert:
    from pyftpdlib.handlers import TLS_FTPHandler

    class Handler(TLS_FTPHandler):
        pass

    Handler.certfile = args.cert
    Handler.keyfile = args.key
    Handler.tls_control_required = True
    Handler.tls_data_required = args.tls_data_required
else:

    class Handler(FTPHandler):
        pass


def record(name):
    if args.events_file:
        with open(args.events_file, "a") as f:
            f.write("received %s %d\n" % (os.path.basename(name), os.path.getsize(name)))


Base = Handler
# Beside the port file, outside the served root.
EMPTY_FOLDER = os.path.join(os.path.dirname(os.path.abspath(args.port_file)), "empty")
if args.list_missing_as_empty:
    os.makedirs(EMPTY_FOLDER, exist_ok=True)


class Recording(Base):
    def on_file_received(self, file):
        record(file)

    def on_incomplete_file_received(self, file):
        record(file)

    def ftp_STOR(self, file, mode="w"):
        if args.refuse_uploads:
            self.respond("553 Could not create file.")
            return None
        return Base.ftp_STOR(self, file, mode)

    def ftp_LIST(self, path):
        if args.list_missing_as_empty and not os.path.exists(path):
            path = EMPTY_FOLDER
        return Base.ftp_LIST(self, path)

    def respond(self, resp, logfun=logging.debug):
        if args.final_reply_delay and resp.startswith("226"):
            self.ioloop.call_later(args.final_reply_delay, Base.respond, self, resp, logfun)
        else:
            Base.respond(self, resp, logfun)


Handler = Recording
Handler.authorizer = authorizer
if args.list_dot_entries:
    from pyftpdlib.filesystems import AbstractedFS

    class DotFS(AbstractedFS):
        def listdir(self, path):
            return [".", ".."] + AbstractedFS.listdir(self, path)

    Handler.abstracted_fs = DotFS
if args.read_limit:

    class Throttled(ThrottledDTPHandler):
        def __init__(self, sock, cmd_channel):
            if args.receive_buffer:
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, args.receive_buffer)
            super().__init__(sock, cmd_channel)

    Throttled.read_limit = args.read_limit
    Handler.dtp_handler = Throttled

if args.refuse_uploads:
    from pyftpdlib.handlers import DTPHandler

    class Deaf(DTPHandler):
        # Never looks at the data connection: the client's end of it goes unnoticed.
        def readable(self):
            return False

    Handler.dtp_handler = Deaf

server = FTPServer(("127.0.0.1", 0), Handler)
port = server.socket.getsockname()[1]
tmp = args.port_file + ".tmp"
with open(tmp, "w") as f:
    f.write(str(port))
os.rename(tmp, args.port_file)
server.serve_forever()
