#!/usr/bin/env python3
"""How many requests per second the simulator itself answers: curl makes
N POSTs of distinct load accounts, P at a time, with no module in the way.
"web": the web form's POST; "cards": the card service's realm lookup over
TLS. "kept": on kept-alive connections (as Wine's pooled sockets); "new":
each on a new connection, which the server closes after its reply
("Connection: close"), as each check of libvorn.so.1 opens its own. Run
inside scripts/netns-run.

    sim_capacity.py --service web|cards --requests N --parallel P --connections kept|new

Prints:  simcap service=S connections=C parallel=P requests=N seconds=T rate=R ok=1
"""

import argparse
import hashlib
import os
import subprocess
import sys
import tempfile
import time

WEB_URL = "http://billing.vorn.example/v2/VORNOnLine/v2/get_card_info.asp"
CARDS_URL = "https://cards.vorn.example:9001/service.asmx"
REALM_LOOKUP = ('<?xml version=\\"1.0\\" encoding=\\"UTF-8\\"?><soap12:Envelope '
                'xmlns:soap12=\\"http://www.w3.org/2003/05/soap-envelope\\"><soap12:Body>'
                '<GetRealmIdByCard xmlns=\\"VORN-CARDS-USER-SERVICE\\"><CardName>%d</CardName>'
                '</GetRealmIdByCard></soap12:Body></soap12:Envelope>')


def web_post(n):
    digest = hashlib.md5(("pw%04d" % n).encode("cp1251")).hexdigest().upper()
    return ['url = "%s"' % WEB_URL,
            'data-binary = "Login=load%04d&Password=%s\\r\\n"' % (n, digest),
            'header = "Content-Type: application/x-www-form-urlencoded"']


def cards_post(n):
    return ['url = "%s"' % CARDS_URL,
            'cacert = "%s"' % os.path.join(os.environ.get("VORN_SIM_DIR", "."), "ca.crt"),
            'data-binary = "%s"' % (REALM_LOOKUP % (7000000000 + n)),
            'header = "Content-Type: application/soap+xml; charset=utf-8"']


def config(service, requests, connections):
    """A curl config: one POST per load account, in turn."""
    post = web_post if service == "web" else cards_post
    close = ['header = "Connection: close"'] if connections == "new" else []
    lines = []
    for i in range(requests):
        lines += post(i % 1000) + close + ['output = "/dev/null"',
                                           'write-out = "%{http_code}\\n"', "next"]
    return "\n".join(lines[:-1]) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--service", choices=("web", "cards"), default="web")
    parser.add_argument("--requests", type=int, default=2000)
    parser.add_argument("--parallel", type=int, default=64)
    parser.add_argument("--connections", choices=("kept", "new"), default="kept")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as workdir:
        path = os.path.join(workdir, "posts.cfg")
        with open(path, "w") as f:
            f.write(config(args.service, args.requests, args.connections))
        start = time.monotonic()
        out = subprocess.run(["curl", "-s", "--noproxy", "*", "--parallel", "--parallel-immediate",
                              "--parallel-max", str(args.parallel), "-K", path],
                             capture_output=True, text=True, check=False)
        seconds = time.monotonic() - start
    codes = out.stdout.split()
    ok = out.returncode == 0 and len(codes) == args.requests and set(codes) == {"200"}
    print("simcap service=%s connections=%s parallel=%d requests=%d seconds=%.3f rate=%.1f ok=%d"
          % (args.service, args.connections, args.parallel, args.requests, seconds,
             args.requests / seconds, ok),
          flush=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
