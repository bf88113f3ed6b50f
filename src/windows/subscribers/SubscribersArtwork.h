#pragma once
// The pictures of the register's buttons and list modes, drawn by the
// program itself in the frame's colours.
#include <QIcon>
#include <QPixmap>

enum class SubscriberPicture {
    New,
    Edit,
    Save,
    Cancel,
    Delete,
    List,
    Labels,
    Help,
    Close,
    NewList,
    DeleteList,
    AddAddresses,
    EditAddress,
    DeleteAddresses,
    ListByEMail, // imgL(0)
    ListByName,  // imgL(1)
};

QPixmap subscriberPixmap(SubscriberPicture picture, int size = 24);
QIcon subscriberIcon(SubscriberPicture picture);
