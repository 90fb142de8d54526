"""Regenerates the whole product data set."""
import sys
sys.dont_write_bytecode = True

import gen_bin
import gen_config
import gen_dict
import gen_templates
import gen_firmware
import gen_scan
import gen_misc


def main():
    gen_bin.main()
    gen_config.main()
    gen_dict.main()
    gen_templates.main()
    gen_firmware.main()
    gen_scan.main()
    gen_misc.main()


if __name__ == '__main__':
    main()
