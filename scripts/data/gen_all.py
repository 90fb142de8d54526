"""Regenerates the whole product data set."""
import sys
sys.dont_write_bytecode = True

import gen_bin


def main():
    gen_bin.main()


if __name__ == '__main__':
    main()
