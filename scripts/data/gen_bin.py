"""Generates the settings of data/bin: the block-definition files of both
products, the bridge's link settings and the port file."""

from kvrdata import (BLOCKS, PRODUCTS, BOOT_IDENTITIES, TESTER_VERSION, CANC_ERR_SEL_VERSION,
                     hexs, request, ident_frame, layout_text, write_lines)

CYCLIC_PERIOD_BUFFER = 10


def msg_entries():
    lines = []
    for i, b in enumerate(BLOCKS):
        lines += ['[MSG]', str(i), b['name'], hexs(request(b['read'])),
                  '0',                      # the main program switches 12 and 18 itself
                  str(b['period']), str(CYCLIC_PERIOD_BUFFER),
                  layout_text(i), '0']
    return lines


def settings(product):
    p = PRODUCTS[product]
    lines = ['[AttesaPipe_usec]', '7000000',
             '[AttesaGlobale_usec]', '250000',
             '[MolAttesaGlobale]', '20',
             '[TipoPort]', '1']
    for gen in range(3):
        lines += ['[FIRMWARE]', hexs(ident_frame(product, gen)), str(gen)]
    for gen, boot in enumerate(BOOT_IDENTITIES):
        lines += ['[VersioneEcuFault]', hexs(boot), str(gen)]
    lines += ['[TESTER]', hexs(ident_frame(product, 1, TESTER_VERSION))]
    lines += ['[CANC_ERR_SEL]', hexs(ident_frame(product, 1, CANC_ERR_SEL_VERSION))]
    lines += msg_entries()
    write_lines('bin/' + p['settings'], lines)


def setcom():
    lines = ['[Setport,BaudRate,Bit,StopBit,Parity]', '38400,8,0,0',
             '[AttesaByteTx_usec]', '500',
             '[AttesaGlobale_usec]', '250000',
             '[MolAttesaGlobale]', '20',
             '[Idle_usec]', '30000',
             '[NumResend]', '9',
             '[DCB_fBitFields]', '0',
             '[LOG]', '0',
             '[AttesaPipe_usec]', '15000000',
             '[APPEND LOG]', '0',
             '[CRIPT PROTO]', '0',
             '[AutoSpegnimento_usec]', '25000000']
    # The bridge skips these; the launcher takes them as its accepted list.
    for product in ('obd', 'vrx'):
        for gen in range(3):
            lines += ['[FIRMWARE]', hexs(ident_frame(product, gen))]
    for boot in BOOT_IDENTITIES:
        lines += ['[VersioneEcuFault]', hexs(boot)]
    lines += msg_entries()
    write_lines('bin/SetCom.ini', lines)


def main():
    settings('obd')
    settings('vrx')
    setcom()
    # No preferred port yet: the first search tries every port.
    write_lines('bin/PortCom.ini', [''])


if __name__ == '__main__':
    main()
