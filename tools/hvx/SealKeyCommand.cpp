/*
 * Implements hvx seal-key: reads a seal key from KEYFILE or the default path and prints its public
 * half as one text line on stdout. When the key cannot be loaded, the loader's message goes to
 * stderr and the status is kHvxFailed.
 */
#include "SealKeyCommand.h"

#include "SealKey.h"

QString SealKeyCommandHelp()
{
    return "Prints the public key of a seal key as one base64 line: write it in the\n"
           "lab book, and give it to \"verify --seal --key\" to prove who sealed a log.\n"
           "KEYFILE is the key's file; without it the key the window and the recorder\n"
           "use by default: $STATE_DIRECTORY/seal.key, else $XDG_STATE_HOME/harvix/seal.key\n"
           "(/var/lib/harvix/seal.key for the service). The key is only read, never made.\n"
           "\n"
           "Exit status: 0 printed, 1 no key can be read there.";
}

int RunSealKeyCommand(const QStringList& arguments, const HvxStreams& io)
{
    // Any arguments after the first are ignored.
    const QString path = arguments.isEmpty() ? DefaultSealKeyPath() : arguments.first();
    QString error;
    const auto key = LoadSealKey(path, error);
    if (!key) {
        io.Err(error + '\n');
        return kHvxFailed;
    }
    io.Out(PublicKeyText(key->publicKey) + '\n');
    return kHvxOk;
}
