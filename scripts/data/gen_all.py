"""Regenerates the whole product data set."""
import sys
sys.dont_write_bytecode = True

import gen_bin
import gen_config


def main():
    gen_bin.main()
    gen_config.main()


if __name__ == '__main__':
    main()
