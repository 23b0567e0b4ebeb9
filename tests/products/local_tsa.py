#!/usr/bin/env python3
"""A timestamp server for the signing test, on this machine only: answers RFC 3161 requests
with `openssl ts -reply`, signed by a throwaway timestamping certificate it makes itself.

    local_tsa.py WORKDIR     prints the port it listens on, then serves until it is stopped"""
import http.server
import os
import subprocess
import sys

WORK = sys.argv[1]
CONFIG = """[tsa]
default_tsa = tsa_config
[tsa_config]
serial = {work}/serial
crypto_device = builtin
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha1
accuracy = secs:1
ordering = no
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
"""


def make_signer():
    with open(os.path.join(WORK, "serial"), "w") as f:
        f.write("01\n")
    with open(os.path.join(WORK, "tsa.cnf"), "w") as f:
        f.write(CONFIG.format(work=WORK))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-keyout", os.path.join(WORK, "tsa.key"), "-out", os.path.join(WORK, "tsa.pem"),
                    "-subj", "/CN=Quelt Setup test timestamps",
                    "-addext", "extendedKeyUsage=critical,timeStamping",
                    "-addext", "keyUsage=critical,digitalSignature"],
                   check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = os.path.join(WORK, "query.tsq")
        reply = os.path.join(WORK, "reply.tsr")
        with open(query, "wb") as f:
            f.write(self.rfile.read(int(self.headers.get("Content-Length", 0))))
        done = subprocess.run(["openssl", "ts", "-reply", "-config", os.path.join(WORK, "tsa.cnf"),
                               "-queryfile", query, "-signer", os.path.join(WORK, "tsa.pem"),
                               "-inkey", os.path.join(WORK, "tsa.key"), "-out", reply],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode != 0:
            self.send_error(500)
            return
        with open(reply, "rb") as f:
            body = f.read()
        with open(os.path.join(WORK, "answered"), "a") as f:
            f.write("reply\n")
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


make_signer()
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
