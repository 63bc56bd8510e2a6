#!/usr/bin/env python3
"""Writes the large inputs of the hardening faults (deep nesting, many keys, long text) into the
folder given, as extra seeds: libFuzzer grows inputs slowly from small seeds."""
import os
import sys

out = sys.argv[1] if len(sys.argv) > 1 else "corpus"
os.makedirs(out, exist_ok=True)
seeds = {
    "deep_switch.json": '{"hw":' + "[" * 50000 + "]" * 50000 + ',"oppo":true}',
    "deep_message.json": "[" * 70000 + "]" * 70000,
    "many_keys.json": "{" + ",".join('"k%d":%d' % (i, i) for i in range(10000)) + ',"hw":true}',
    "forged_line.txt": 'oops\n[info] 安卓传来信息 广告 : 1',
    "long_text.json": '{"iMsgId":"' + "x" * 100000 + '"}',
    "deep_settings.json": '{"hostMode":' + "[" * 100000 + "]" * 100000 + '}',
    "overflow_settings.json": '{"screenWidth": 1e400}',
    "nul_settings.json": '{"hostMode": "none"}\0{"screenWidth": 0}',
    "floats.json": '{"level_num":1,"speed":3.4028235e+38,"ratio":1e308,"active":false,"user_uuid":"",'
                   '"items":[],"marks":["Infinity","-Infinity","NaN",-3.4028235e+38]}',
}
for name, text in seeds.items():
    with open(os.path.join(out, name), "w", encoding="utf-8") as f:
        f.write(text)
