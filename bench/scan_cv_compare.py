#!/usr/bin/env python3
"""OpenCV's side of scan_bench: times cv2.imdecode of the photo, cv2.remap over the same
bilinear corner blend and cv2.imencode of the rectified page at PNG level 6, as medians in ms.

scan_cv_compare.py PHOTO PAGE_PPM WIDTH HEIGHT ROUNDS TLX TLY TRX TRY BRX BRY BLX BLY
Prints "imdecode_ms remap_ms imencode_ms", or "skip: reason" when cv2 is not there."""
import sys
import time

try:
    import cv2
    import numpy as np
except ImportError as error:
    print("skip: %s" % error)
    sys.exit(0)


def median_ms(rounds, fn):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        fn()
        times.append((time.perf_counter() - start) * 1000)
    times.sort()
    return times[len(times) // 2]


def main():
    photo, page_path = sys.argv[1], sys.argv[2]
    width, height, rounds = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    c = [float(v) for v in sys.argv[6:14]]
    data = np.frombuffer(open(photo, "rb").read(), dtype=np.uint8)
    decoded = {}

    def decode():
        decoded["image"] = cv2.imdecode(data, cv2.IMREAD_COLOR)

    imdecode = median_ms(rounds, decode)
    image = decoded["image"]
    h, w = image.shape[:2]
    p = [(c[2 * i] * w, c[2 * i + 1] * h) for i in range(4)]
    u = np.linspace(0, 1, width, dtype=np.float64)[None, :] if width > 1 else np.full((1, 1), 0.5)
    v = np.linspace(0, 1, height, dtype=np.float64)[:, None] if height > 1 else np.full((1, 1), 0.5)
    map_x = ((1 - u) * (1 - v) * p[0][0] + u * (1 - v) * p[1][0] + (1 - u) * v * p[3][0] + u * v * p[2][0])
    map_y = ((1 - u) * (1 - v) * p[0][1] + u * (1 - v) * p[1][1] + (1 - u) * v * p[3][1] + u * v * p[2][1])
    map_x = np.clip(map_x, 0, w - 1).astype(np.float32)
    map_y = np.clip(map_y, 0, h - 1).astype(np.float32)
    remap = median_ms(rounds, lambda: cv2.remap(image, map_x, map_y, cv2.INTER_LINEAR,
                                                borderMode=cv2.BORDER_REPLICATE))
    page = cv2.imread(page_path, cv2.IMREAD_COLOR)
    imencode = median_ms(rounds, lambda: cv2.imencode(".png", page, [cv2.IMWRITE_PNG_COMPRESSION, 6]))
    print("%.3f %.3f %.3f" % (imdecode, remap, imencode))


if __name__ == "__main__":
    main()
