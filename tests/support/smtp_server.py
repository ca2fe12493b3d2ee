#!/usr/bin/python3
"""A real SMTP server on loopback for the e-mail tests (aiosmtpd): STARTTLS on the certificate it
is given, required, with one account; each message accepted is written whole to the mailbox
folder. It can hold its answer to RCPT or to the end of DATA (after the message is stored) while
a file exists, so a test can stop the sender at that moment."""
import argparse
import asyncio
import email
import email.policy
import hashlib
import json
import os
import ssl
import sys
import time
import warnings

warnings.filterwarnings("ignore")  # aiosmtpd's own deprecations
import logging

logging.getLogger("mail.log").setLevel(logging.CRITICAL)

# --read FILE: one stored message, as the test reads it (subject, text, attachments' names and
# SHA-256, Message-ID), in JSON.
if len(sys.argv) == 3 and sys.argv[1] == "--read":
    with open(sys.argv[2], "rb") as f:
        m = email.message_from_binary_file(f, policy=email.policy.default)
    body = m.get_body(preferencelist=("plain",))
    out = {"subject": str(m["subject"]), "to": str(m["to"]), "from": str(m["from"]),
           "message_id": str(m["message-id"]), "text": body.get_content() if body else "",
           "attachments": [{"name": a.get_filename(), "type": a.get_content_type(),
                            "sha256": hashlib.sha256(a.get_payload(decode=True)).hexdigest()}
                           for a in m.iter_attachments()]}
    print(json.dumps(out, ensure_ascii=False))
    sys.exit(0)

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, required=True)
parser.add_argument("--cert", required=True)
parser.add_argument("--key", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--mailbox", required=True)
parser.add_argument("--hold-at", choices=["none", "rcpt", "data"], default="none")
parser.add_argument("--hold-file", default="")
parser.add_argument("--data-delay", type=float, default=0.0)
args = parser.parse_args()


async def held():
    if args.hold_file and os.path.exists(args.hold_file):
        open(args.hold_file + ".atteint", "w").close()
    while args.hold_file and os.path.exists(args.hold_file):
        await asyncio.sleep(0.05)


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if args.hold_at == "rcpt":
            await held()
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        name = "%d-%d.eml" % (time.time_ns(), os.getpid())
        tmp = os.path.join(args.mailbox, "." + name)
        with open(tmp, "wb") as f:
            f.write(envelope.original_content or envelope.content)
        os.rename(tmp, os.path.join(args.mailbox, name))
        if args.data_delay:
            await asyncio.sleep(args.data_delay)
        if args.hold_at == "data":
            await held()
        return "250 Message accepted for delivery"


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = (auth_data.login.decode() == args.user and auth_data.password.decode() == args.password)
    return AuthResult(success=ok, handled=False)  # handled=False: the server answers 535 itself


context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(args.cert, args.key)
controller = Controller(Handler(), hostname="127.0.0.1", port=args.port, tls_context=context,
                        require_starttls=True, auth_required=True, auth_require_tls=True,
                        authenticator=authenticate)
controller.start()
print("prêt", flush=True)
try:
    sys.stdin.read()  # until the test closes it, or kills this process
finally:
    controller.stop()
