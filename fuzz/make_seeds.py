#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/.

The replies are those of the provider simulator (simulator/vorn_sim.py with
simulator/accounts.json), built with its own reply functions at a fixed
local time, so that the seeds come out the same on every run. Each seed of
a query target is encoded in the FuzzedDataProvider layout that the target
reads (see fuzz/ScriptedResponse.h): integers are taken from the end of the
input, strings and the remaining bytes from the front.

Only the files named seed-* are written or removed; other files in the
corpus directories (kept inputs found by fuzzing) stay.
"""

import datetime
import os
import sys

sys.dont_write_bytecode = True  # leave no cache in simulator/
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "simulator"))

import vorn_sim as sim  # noqa: E402

# The local time of the fake platform (fake::ScriptData::now), so that the
# day counts of realm 2 come out as the simulator means them.
NOW = datetime.datetime(2024, 3, 15, 12, 0, 0)
SESSION = "4F2A9C0D6B1E47A8B3C5D7E9F0A1B2C3"

# Response control flags (fuzz/ScriptedResponse.h). The last three ask
# for further controls, which Answer writes when it is given them.
SEND_FAILS, STATUS_QUERY_FAILS, AVAILABLE_FAILS, OWN_STATUS, READ_FAILS = 1, 2, 4, 8, 16
ANNOUNCES_LENGTH, TAKES_TIME, LONG_BODY = 32, 64, 128
# Open-failure byte: bit 0 the session, bits 1-2 the connection number + 1,
# bits 3-4 the request number + 1; bit 5: a clock start follows.
FAIL_SESSION = 1
CLOCK_START_GIVEN = 32
# Where an announced length is counted from: the body's length or the
# size limit (4 MiB).
FROM_BODY, FROM_LIMIT = 0, 1


def fail_connect(n):
    return (n + 1) << 1


def fail_request(n):
    return (n + 1) << 3


class Input:
    """A fuzz input as FuzzedDataProvider reads it."""

    def __init__(self):
        self.front = b""
        self.tail = []  # integer chunks in the order they are consumed

    def u8(self, value):
        self.tail.append(bytes([value & 0xFF]))

    def u16(self, value):
        # The high byte is consumed first, from the very end.
        self.tail.append(bytes([value & 0xFF, (value >> 8) & 0xFF]))

    def u32(self, value):
        self.tail.append((value & 0xFFFFFFFF).to_bytes(4, "little"))

    def string(self, data):
        # ConsumeRandomLengthString: a backslash is doubled; a backslash
        # followed by any other byte ends the string.
        self.front += data.replace(b"\\", b"\\\\") + b"\\|"

    def remaining(self, data):
        self.front += data

    def encode(self):
        return self.front + b"".join(reversed(self.tail))


class Answer:
    """One scripted response: its controls and its body.

    announced: (FROM_BODY or FROM_LIMIT, difference) for a Content-Length;
    times: (send ms, ms of each availability query and read); long_length:
    the body repeated to 4 MiB + 1 + long_length bytes (the first available
    count then counts 64 KiB units)."""

    def __init__(self, body=b"", status=200, flags=0, first_available=0, failing_read=0,
                 announced=None, times=None, long_length=None):
        self.body, self.status, self.flags = body, status, flags
        self.first_available, self.failing_read = first_available, failing_read
        self.announced, self.times, self.long_length = announced, times, long_length
        if status != 200:
            self.flags |= OWN_STATUS
        if announced is not None:
            self.flags |= ANNOUNCES_LENGTH
        if times is not None:
            self.flags |= TAKES_TIME
        if long_length is not None:
            self.flags |= LONG_BODY

    def controls(self, seed):
        seed.u8(self.flags)
        seed.u16(self.status)
        seed.u8(self.first_available)
        seed.u8(self.failing_read)
        if self.announced is not None:
            seed.u8(self.announced[0])
            seed.u32(self.announced[1])
        if self.times is not None:
            seed.u16(self.times[0])
            seed.u16(self.times[1])
        if self.long_length is not None:
            seed.u8(self.long_length)

    def changed(self, **controls):
        """The same body with other controls."""
        args = dict(status=self.status, flags=self.flags & ~(OWN_STATUS | ANNOUNCES_LENGTH |
                                                             TAKES_TIME | LONG_BODY),
                    first_available=self.first_available, failing_read=self.failing_read,
                    announced=self.announced, times=self.times, long_length=self.long_length)
        args.update(controls)
        return Answer(self.body, **args)


def from_reply(reply, **controls):
    return Answer(reply.body, reply.status, **controls)


def query_seed(answers, opens=0, tariff_capacity=0, error_capacity=0, body_as_rest=False,
               start_tick=None):
    seed = Input()
    seed.u8(opens | (CLOCK_START_GIVEN if start_tick is not None else 0))
    seed.u8(tariff_capacity)
    seed.u8(error_capacity)
    if start_tick is not None:
        seed.u32(start_tick)
    for answer in answers:
        answer.controls(seed)
    for answer in answers:
        if body_as_rest:
            seed.remaining(answer.body)
        else:
            seed.string(answer.body)
    return seed.encode()


# ---------------------------------------------------------------- replies

ACCOUNTS = sim.Accounts(os.path.join(ROOT, "simulator", "accounts.json"))
# Web accounts whose replies make seeds; the 64 KiB and 1 MiB ones would
# make every input that long.
WEB_SEEDS = ["1234567", "\u0430\u0431\u043e\u043d\u0435\u043d\u0442", "nodays", "comma",
             "order", "code_msg", "nomsg", "code_negative", "emptycode", "code_open",
             "no_code", "code_caps", "utf8_4", "utf8_cut2", "bad_utf8", "cp1251_body", "amp_web"]


def web_account(login):
    return ACCOUNTS.web[login.encode("cp1251")]


def web_reply_body(acc):
    """What the web form answers to the account's right password."""
    if "body" in acc:
        return sim.expand(acc["body"], NOW)
    return sim.web_document(acc.get("reply", {}), NOW) + sim.expand(acc.get("suffix"), NOW)


def web_message_body(name):
    return sim.web_document(ACCOUNTS.message(name), NOW)


def realm_reply(acc):
    if acc.get("fault") == "no_realm":
        return sim.soap_ok("GetRealmIdByCard", sim.CARD_NS, "")
    return sim.soap_ok("GetRealmIdByCard", sim.CARD_NS,
                       "<GetRealmIdByCardResult>%d</GetRealmIdByCardResult>" % acc["realm"])


def sign_in_reply(acc):
    if acc.get("fault") == "signin_fail":
        return sim.soap_fault(ACCOUNTS.message("signin_unavailable"))
    inner = "<LoginByRealmID2Result>true</LoginByRealmID2Result>"
    if acc.get("fault") != "no_session":
        inner += "<sessionID>%s</sessionID>" % SESSION
    inner += "<userIP>%s</userIP>" % sim.xml_escape(acc.get("user_ip", "10.20.30.40"))
    return sim.soap_ok("LoginByRealmID2", sim.CARD_NS, inner)


def card_info_reply(acc):
    if acc.get("fault") == "no_session":
        return sim.soap_fault(ACCOUNTS.message("no_session"))
    if acc.get("fault") == "empty_info":
        return sim.Reply(200, b"")
    if acc.get("fault") == "no_info":
        return sim.soap_ok("GetCardInfo", sim.CARD_NS, "")
    return sim.soap_ok("GetCardInfo", sim.CARD_NS, "<GetCardInfoResult>%s</GetCardInfoResult>"
                       % sim.elements_xml(acc.get("info", {}), NOW))


def phone_reply(acc):
    if acc.get("fault") == "phone_fail":
        return sim.soap_fault(ACCOUNTS.message("services_unavailable"))
    if "phone" not in acc:
        return sim.soap_fault(ACCOUNTS.message("no_services"))
    return sim.soap_ok("GetPhoneActiveServices", sim.PHONE_NS,
                       "<GetPhoneActiveServicesResult><PhoneService>%s</PhoneService>"
                       "</GetPhoneActiveServicesResult>" % sim.elements_xml(acc["phone"], NOW))


def logoff_reply():
    return sim.soap_ok("Logoff", sim.CARD_NS, "<LogoffResult>true</LogoffResult>")


def card_dialogue(acc):
    """The five answers of the account's dialogue, in the order they are
    used: the phone services only for realm 3, the sign-off last."""
    answers = [realm_reply(acc), sign_in_reply(acc), card_info_reply(acc)]
    if acc["realm"] == 3:
        answers.append(phone_reply(acc))
    answers.append(logoff_reply())
    while len(answers) < 5:
        answers.append(logoff_reply())
    return [from_reply(r) for r in answers]


# ---------------------------------------------------------------- seeds

XML_EDGES = ("&#0;&#x0;&#xD800;&#xDFFF;&#x110000;&#x10FFFF;&#1114112;&#;&#x;&#X41;"
             "&amp&AMP;&#65&#x4a;&#9;&#13;&#1;&#x1F600;&#00000000065;")

def response_text_seeds():
    seeds = {}
    for i, login in enumerate(WEB_SEEDS):
        seeds["web-%02d" % i] = web_reply_body(web_account(login))
    seeds["web-wrong-password"] = web_message_body("wrong_password")
    realm3 = ACCOUNTS.cards["5550000003"]
    for name, reply in [("realm", realm_reply(realm3)), ("sign-in", sign_in_reply(realm3)),
                        ("phone", phone_reply(realm3)), ("logoff", logoff_reply()),
                        ("no-realm", realm_reply(ACCOUNTS.cards["5559000005"])),
                        ("fault", sign_in_reply(ACCOUNTS.cards["5559000001"]))]:
        seeds["card-" + name] = reply.body
    for card in ["5550000001", "5550000002", "5550000003", "5552000004", "5554000001"]:
        seeds["card-info-" + card] = card_info_reply(ACCOUNTS.cards[card]).body
    # XML text: entities and character references in the phone services'
    # tariff and in the sign-in's address.
    for name, card in [("phone", "5554000003"), ("sign-in", "5554000001")]:
        reply = (phone_reply if name == "phone" else sign_in_reply)(ACCOUNTS.cards[card])
        seeds["card-%s-%s" % (name, card)] = reply.body
    # References at the edges of XML text: to no character, to a surrogate,
    # beyond the last code point, the last one, an empty one, an upper-case
    # X, an entity without its ";", one in capitals.
    seeds["xml-text-edges"] = ("<TARIF_PLAN_COMMENT>" + XML_EDGES + "</TARIF_PLAN_COMMENT>"
                               "<MONEY>&#x31;&#46;5&#X35;</MONEY><code>&#48;</code>").encode()
    seeds["number-forms"] = (b"<code>$7FFFFFFF</code><money>-1.5e-3</money>"
                             b"<tarif_days>0x1F</tarif_days><overdraft>.5</overdraft>"
                             b"<minutes>1e4932</minutes><active>-2147483648</active>")
    # More digits than the 80-bit format holds: the last ones only scale.
    seeds["number-long"] = b"<money>" + b"9" * 4940 + b"e-30</money><code>" + b"0" * 40 + b"7</code>"
    return seeds


def webform_seeds():
    seeds = {}
    for i, login in enumerate(WEB_SEEDS):
        seeds["reply-%02d" % i] = query_seed([Answer(web_reply_body(web_account(login)))],
                                             body_as_rest=True)
    worked = web_reply_body(web_account("1234567"))
    refused = web_reply_body(web_account("code_msg"))
    variants = {
        "pieces": dict(answers=[Answer(worked, first_available=7)]),
        "read-fails": dict(answers=[Answer(worked, flags=READ_FAILS, first_available=16,
                                           failing_read=1)]),
        "status404": dict(answers=[Answer(b"<html><body>404 Not Found</body></html>", 404)]),
        "send-fails": dict(answers=[Answer(worked, flags=SEND_FAILS)]),
        "status-query-fails": dict(answers=[Answer(worked, flags=STATUS_QUERY_FAILS)]),
        "nothing-available": dict(answers=[Answer(worked, flags=AVAILABLE_FAILS)]),
        "empty200": dict(answers=[Answer(b"")]),
        "no-session": dict(answers=[Answer(worked)], opens=FAIL_SESSION),
        "no-connection": dict(answers=[Answer(worked)], opens=fail_connect(0)),
        "no-request": dict(answers=[Answer(worked)], opens=fail_request(0)),
        "small-tariff-buffer": dict(answers=[Answer(worked)], tariff_capacity=5),
        "small-error-buffer": dict(answers=[Answer(refused)], error_capacity=9),
        "one-byte-buffers": dict(answers=[Answer(refused)], tariff_capacity=1, error_capacity=1),
        # A Content-Length: the body one byte short of it (cut), as long,
        # longer; beyond the size limit (not read), the limit itself.
        "cut-short": dict(answers=[Answer(worked, announced=(FROM_BODY, 1))]),
        "announced-empty": dict(answers=[Answer(worked, announced=(FROM_BODY, -len(worked)))]),
        "length-exact": dict(answers=[Answer(worked, announced=(FROM_BODY, 0))]),
        "length-under": dict(answers=[Answer(worked, announced=(FROM_BODY, -10))]),
        "announced-beyond-limit": dict(answers=[Answer(worked, announced=(FROM_LIMIT, 1))]),
        "announced-limit": dict(answers=[Answer(worked, announced=(FROM_LIMIT, 0),
                                                first_available=64)]),
        # Bodies beyond 4 MiB: in 64 KiB pieces, whole, and announced.
        "long-body": dict(answers=[Answer(worked, long_length=0, first_available=1)]),
        "long-body-whole": dict(answers=[Answer(worked, long_length=200)]),
        "long-body-announced": dict(answers=[Answer(worked, long_length=5,
                                                    announced=(FROM_BODY, 0))]),
        # The 60-second limit: a trickle that passes it halfway through the
        # body, a send that takes it all, one that leaves a millisecond, and
        # a slow reply that ends in time while the tick count wraps.
        "trickle": dict(answers=[Answer(worked, times=(0, 400), first_available=1)]),
        "slow-send": dict(answers=[Answer(worked, times=(60000, 0))]),
        "send-leaves-1ms": dict(answers=[Answer(worked, times=(59999, 1))]),
        "clock-wraps": dict(answers=[Answer(worked, times=(30000, 6000))],
                            start_tick=0xFFFFFFFF - 30000),
        "trickle-read-fails": dict(answers=[Answer(worked, times=(1000, 700), first_available=9,
                                                   flags=READ_FAILS, failing_read=3)]),
    }
    for name, args in variants.items():
        seeds["case-" + name] = query_seed(body_as_rest=True, **args)
    return seeds


def card_seeds():
    seeds = {}
    for card in ["5550000000", "5550000001", "5550000002", "5550000003", "5552000001",
                 "5552000002", "5552000005", "5552000006", "a&b<c>d ef", "5559000001",
                 "5559000003", "5559000004", "5559000005", "5559000006", "5554000001",
                 "5554000003", "5557000006", "5557000007"]:
        acc = ACCOUNTS.cards[card]
        name = "".join(c if c.isalnum() else "_" for c in card)
        seeds["dialogue-" + name] = query_seed(card_dialogue(acc))
    realm3 = card_dialogue(ACCOUNTS.cards["5550000003"])
    realm2 = card_dialogue(ACCOUNTS.cards["5550000002"])
    realm1 = card_dialogue(ACCOUNTS.cards["5550000001"])

    def changed(answers, index, **controls):
        out = list(answers)
        out[index] = out[index].changed(**controls)
        return out

    def timed(answers, times):
        return [a.changed(times=t) for a, t in zip(answers, times)]

    edges = list(realm2)
    edges[1] = Answer(edges[1].body.replace(b"10.20.30.40", XML_EDGES.encode()))
    edges[2] = Answer(edges[2].body.replace("Стандарт 30".encode(), XML_EDGES.encode()))
    variants = {
        "xml-text-edges": dict(answers=edges),
        "sign-in-send-fails": dict(answers=changed(realm2, 1, flags=SEND_FAILS)),
        "card-info-status500": dict(answers=changed(realm2, 2, status=500)),
        "realm-empty-body": dict(answers=[Answer(b"")] + realm2[1:]),
        # Card information past a Content-Length of 0; realm 1's holding
        # only the balance that other realms read.
        "card-info-announced-empty": dict(answers=changed(
            realm2, 2, announced=(FROM_BODY, -len(realm2[2].body)))),
        "realm1-card-info-of-other-realms": dict(answers=realm1[:2] + [Answer(
            sim.soap_ok("GetCardInfo", sim.CARD_NS, "<GetCardInfoResult><ACCOUNT_MONEY>5"
                        "</ACCOUNT_MONEY></GetCardInfoResult>").body)] + realm1[3:]),
        "phone-send-fails": dict(answers=changed(realm3, 3, flags=SEND_FAILS)),
        "sign-off-send-fails": dict(answers=changed(realm2, 3, flags=SEND_FAILS)),
        "realm3-sign-off-fails": dict(answers=changed(realm3, 4, flags=SEND_FAILS)),
        "phone-connection-fails": dict(answers=realm3, opens=fail_connect(1)),
        "sign-off-request-fails": dict(answers=realm2, opens=fail_request(1)),
        "pieces": dict(answers=[Answer(a.body, first_available=5) for a in realm3]),
        "small-buffers": dict(answers=realm2, tariff_capacity=3, error_capacity=4),
        # Cut and oversized replies: card information one byte short of its
        # Content-Length, a realm lookup announced beyond the limit, card
        # information beyond it, the phone services cut (the sign-off then
        # decides).
        "card-info-cut-short": dict(answers=changed(realm2, 2, announced=(FROM_BODY, 1))),
        "realm-announced-beyond-limit": dict(answers=changed(realm2, 0,
                                                             announced=(FROM_LIMIT, 1))),
        "card-info-long": dict(answers=changed(realm2, 2, long_length=0, first_available=2)),
        "phone-cut-short": dict(answers=changed(realm3, 3, announced=(FROM_BODY, 7))),
        # The 60-second limit: card information over 57 s and a sign-off
        # of 9 s; card information trickling past it; the phone services
        # taking it all, so that no sign-off is sent; a whole dialogue in
        # time while the tick count wraps.
        "sign-off-past-limit": dict(answers=timed(realm2, [(1000, 0), (1000, 0), (55000, 0),
                                                           (9000, 0), (0, 0)])),
        "card-info-trickle": dict(answers=changed(realm2, 2, times=(2000, 300),
                                                  first_available=1)),
        "phone-past-limit": dict(answers=changed(realm3, 3, times=(58000, 1000))),
        "clock-wraps": dict(answers=timed(realm3, [(9000, 500)] * 5), start_tick=0xFFFFF000),
    }
    for name, args in variants.items():
        seeds["case-" + name] = query_seed(**args)
    return seeds


def soap_seeds():
    def seed(operation, values):
        s = Input()
        s.u8(operation)
        for value in values:
            s.string(value)
        return s.encode()

    cyrillic = "\u043f\u0430\u0440\u043e\u043b\u044c".encode("cp1251")
    session = SESSION.encode()
    return {
        "realm": seed(0, [b"5550000002"]),
        "sign-in": seed(1, [b"2", b"5550000002", b"demo", b"127.0.0.1"]),
        "sign-in-escaped": seed(1, [b"1", b"a&b<c>d ef", b"p&ss<w>rd", b"127.0.0.1"]),
        "sign-in-cyrillic": seed(1, [b"1", b"5553000001", cyrillic, b"127.0.0.1"]),
        "sign-in-signs": seed(1, [b"0", b"\"quoted\" 'x'", b"]]>\t \xB9\x97\x98", b""]),
        "card-info": seed(2, [session, b"10.20.30.40"]),
        "phone": seed(3, [session, b"10.20.30.43", b"2"]),
        "logoff": seed(4, [session, b"10.20.30.40"]),
        "markers": seed(1, [b"%key%", b"%args%", b"%func%", b"%arg%"]),
        "line-ends": seed(2, [b"a\r\nb\rc\nd", b"  spaced  "]),
    }


def code_page_seeds():
    # The controls byte (fuzz/code_pages.cpp): the way, then flags.
    FROM_1251, FROM_UTF8, TO_1251, TO_UTF8 = 0, 1, 2, 3
    REFUSE_ILL_FORMED, TERMINATED, OWN_DEFAULT, NAMED_1251 = 4, 8, 16, 32

    def seed(controls, text, default=None):
        s = Input()
        s.u8(controls | (OWN_DEFAULT if default is not None else 0))
        if default is not None:
            s.u8(default)
        s.remaining(text)
        return s.encode()

    def units(text):
        return text.encode("utf-16-le")

    every_byte = bytes(range(1, 256))
    # Ill-formed UTF-8: an overlong form, a surrogate, beyond U+10FFFF, a
    # sequence cut by the next character and by the end, lone
    # continuation bytes, bytes that never occur.
    ill_formed = (b"a\xC0\x80b\xE0\x80\x80c\xED\xA0\x80d\xF4\x90\x80\x80e"
                  b"\xE2\x82f\x80\xBF\xFE\xFF\xF0\x9F\x98")
    lone = "a\ud800b\udc00c" .encode("utf-16-le", "surrogatepass")
    return {
        "cp1251-every-byte": seed(FROM_1251, every_byte),
        "cp1251-terminated": seed(FROM_1251 | TERMINATED | NAMED_1251, every_byte + b"\0tail"),
        "utf8-cyrillic": seed(FROM_UTF8, "Баланс: 12,5 \u20bd \U0001F600".encode()),
        "utf8-ill-formed": seed(FROM_UTF8, ill_formed),
        "utf8-ill-formed-refused": seed(FROM_UTF8 | REFUSE_ILL_FORMED, ill_formed),
        "utf16-to-1251": seed(TO_1251, units("Семья & друзья \u2116 \u00e9 \U0001F600 \x98")),
        "utf16-to-1251-default": seed(TO_1251 | TERMINATED, units("\u00e9t\u00e9\0"), default=0x2A),
        "utf16-lone-to-1251": seed(TO_1251, lone),
        "utf16-to-utf8": seed(TO_UTF8, units("\u042f\u20ac\U0001F600x")),
        "utf16-lone-to-utf8": seed(TO_UTF8, lone),
        "utf16-lone-refused": seed(TO_UTF8 | REFUSE_ILL_FORMED, lone),
    }


def response_head_seeds():
    # The mode byte (fuzz/response_head.cpp: bit 0, a Content-Length value
    # alone), the body's size, then the head or the value.
    HEAD, LENGTH = 0, 1

    def seed(mode, body_size, text):
        s = Input()
        s.u8(mode)
        s.u8(body_size)
        s.remaining(text)
        return s.encode()

    ok = b"HTTP/1.1 200 OK\r\n"
    return {
        "plain": seed(HEAD, 33, ok + b"Content-Type: text/xml\r\nContent-Length: 33\r\n\r\n"),
        "no-length": seed(HEAD, 20, ok + b"Connection: close\r\n\r\n"),
        "bare-lf": seed(HEAD, 10, b"HTTP/1.0 200 \nContent-Length:  10 \n\n"),
        "two-lengths": seed(HEAD, 40, ok + b"Content-Length: 40\r\ncontent-length: 12\r\n\r\n"),
        "past-length": seed(HEAD, 60, ok + b"Content-Length: 41\r\n\r\n"),
        "chunked": seed(HEAD, 9, ok + b"Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n"),
        "not-a-status-line": seed(HEAD, 5, b"XYZZY 2OO Garbage\r\nContent-Length: 5\r\n\r\n"),
        "status-line-alone": seed(HEAD, 5, b"HTTP/1.0 200 OK\r\n\r\n"),
        "blank-before-colon": seed(HEAD, 33, ok + b"Content-Length : 33\r\n\r\n"),
        "length-with-letters": seed(LENGTH, 12, b" 12abc"),
        "length-beyond-64-bits": seed(LENGTH, 20, b" 18446744073709551636"),
        "length-of-the-limit": seed(LENGTH, 200, b" 0004194304"),
        "length-of-zero": seed(LENGTH, 7, b"0"),
    }


TARGETS = {
    "response_text": response_text_seeds,
    "webform_query": webform_seeds,
    "card_query": card_seeds,
    "soap_request": soap_seeds,
    "code_pages": code_page_seeds,
    "response_head": response_head_seeds,
}


def write(target, seeds):
    directory = os.path.join(HERE, "corpus", target)
    os.makedirs(directory, exist_ok=True)
    for name in os.listdir(directory):
        if name.startswith("seed-"):
            os.remove(os.path.join(directory, name))
    for name, data in sorted(seeds.items()):
        with open(os.path.join(directory, "seed-" + name), "wb") as f:
            f.write(data)
    print("%s: %d seeds" % (target, len(seeds)))


def main():
    for target, make in TARGETS.items():
        write(target, make())


if __name__ == "__main__":
    main()
